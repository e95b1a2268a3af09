// Free fonts under the names of Windows' own, for the tests of which face the program chooses
// where the design's faces are missing. Debian's python3-fonttools rewrites the names.
#pragma once

#include <QString>

namespace pd::test {

// The python that has fontTools (Debian's, not one a user put first on the PATH).
inline constexpr const char* kFontPython = "/usr/bin/python3";

// Writes to target a copy of the font in source (the number-th of a collection) whose family
// is english, and chinese for Chinese (PRC) where given, as Windows' fonts carry both; its
// old names are dropped, so that nothing finds it under them. False when it was not made.
bool writeRenamedFont(const QString& source, int number, const QString& target,
                      const QString& english, const QString& chinese = {});

} // namespace pd::test
