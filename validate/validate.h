// The task's limits, in one table: validate enforces them on every input and answer, the packages'
// statement states them, and gen --canonical keeps to them. None is more than the checker's own
// tables hold: n, k and m are its capacities themselves (a count beyond them is the checker's
// "Invalid operation"), while the checker reads any subtask and any T up to 2,147,483,647, more
// than the task allows. validate.cpp includes this file from its own folder, so that it compiles
// alone; the packages carry it with this table written in place of the include.
#pragma once

namespace task {
constexpr long long kFirstSubtask = 1, kLastSubtask = 5;  // the subtasks the statement scores
constexpr long long kMaxTests = 10;                       // T, the test cases of a file
constexpr long long kMaxNodes = 204;                      // n, the checker's node table
constexpr long long kMaxPens = 404;                       // k and the reference pen count, its pen table
constexpr long long kMaxSteps = 100004;                   // m per test case, in outputs, its table of moments
}  // namespace task
