// A part whose text trips a tool that treats it as a CMake list: an unclosed [ bracket, [[ and ]],
// a ; semicolon; a \ backslash and a trailing one \
// ${NOT_A_VARIABLE} @NOT_A_VARIABLE@ "quotes" and text beyond ASCII: n ≤ 204, «ü», 木.
#pragma once
#include <vector>
#ifdef TRICKY_ELSEWHERE
#include <tricky_platform.h>
#endif

inline int tricky(const std::vector<int>& v) { return v.empty() ? 0 : v[0]; }  // a[i] ; \n
