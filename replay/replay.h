// The move replay: the current graph with every edge's birth moment, the pens, the step rule and
// the match of the final graph against the target tree.
#pragma once

#include "checker/checker.h"

// Edge table: vis[a][b] (a < b) is the moment the edge a-b was born, 0 when it does not exist.
extern int vis[kMaxNodes + 1][kMaxNodes + 1];
// Pen ends: pen[i] is where the drawing end of pen i stands, era[i] its erasing end.
extern int pen[kMaxPens + 1], era[kMaxPens + 1];
// Largest node number of the current test case that the tables can hold: min(n, 204).
extern int lim;
// Pens of the current test case: steps may name pens 1..npen.
extern int npen;
// Whether u names a node of the current test case that the tables hold.
inline bool valid(int u) { return u >= 1 && u <= lim; }

// Empties the whole edge table and forgets the node count, for a new run. Between test cases the
// table is already empty: `flushEdges` removes whatever the target match left.
void clearEdges();
// Starts a test case of n nodes; the edge table must be empty.
void begin(int n);
// Declares the pens of the test case, 1..k (0 <= k <= 404).
void pens(int k);

// Adds the edge u-v born at moment t; 0 when u = v, either node lies outside 1..lim, or the edge
// already exists.
int addEdge(int u, int v, int t);
// Removes the edge u-v at moment t and files its lifetime [birth, t-1] in the timeline; 0 when
// u = v, either node lies outside 1..lim, or the edge does not exist.
int delEdge(int u, int v, int t);

// Puts both ends of pen i on node w; 0 when w lies outside 1..lim.
int startPen(int i, int w);
// Applies step s: pen i's drawing end moves to x, drawing the edge it crosses, its erasing end
// to y, erasing the edge it crosses. 1 when the step passes, 0 when it breaks a rule.
int step(int s, int i, int x, int y);
// Matches one target pair against the final graph: removes it, or clears `reached`.
void matchTarget(int u, int v);
// Removes every edge still present after the target match, filing each with its lifetime up to the
// final moment m+1, so that the tree check sees every moment's whole graph.
void flushEdges();
