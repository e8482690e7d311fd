// The replay page's own files, explain/page/replay.{html,css,js}, built into the program by CMake
// (cmake/embed.cmake).
#pragma once

// The page with the places {{title}}, {{style}}, {{verdict}}, {{verdictLine}}, {{reason}},
// {{data}} and {{script}}.
extern const char pageHtml[];
extern const char pageCss[];
extern const char pageJs[];
