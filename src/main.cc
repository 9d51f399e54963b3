#include "platform/platform.h"
#include "request/request_driver.h"

int main() { areasearch::RunRequest(areasearch::SystemPlatform()); }
