// The runners behind the command line: the headless game (scripts, trace, state dump, bot, demo)
// and the desktop window.
#pragma once

#include "app/options.h"

namespace app {

int RunHeadless(const Options& options);
int RunDesktop(const Options& options);

}  // namespace app
