#ifndef AREASEARCH_REQUEST_VERSION_RUN_H_
#define AREASEARCH_REQUEST_VERSION_RUN_H_

#include "platform/platform.h"

namespace areasearch {

// Whether the run is an operator's question for the version: the one
// argument "--version" and no CGI environment (neither GATEWAY_INTERFACE nor
// REQUEST_METHOD set). Some servers pass a query without "=" as arguments,
// so under a web server the arguments are never looked at and no visitor can
// ask.
bool IsVersionRun(Platform& platform, int argc, const char* const* argv);

// Writes "areasearch VERSION" and a line feed to standard output; gives the
// exit code: 0, or 1 when the line could not be written.
int AnswerVersion(Platform& platform);

}  // namespace areasearch

#endif  // AREASEARCH_REQUEST_VERSION_RUN_H_
