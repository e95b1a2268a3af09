// Whether the program runs from a folder the system empties by itself. Opening prizedraw.exe
// inside a zip in Explorer extracts it to %TEMP%\Temp1_<name>.zip\ and starts it there: the
// draw works, and the results go when Windows next cleans the folder.
#pragma once

#include <QString>
#include <QStringList>

namespace pd {

// True when the folder is one of the temporary folders or lies inside one, or when one of its
// folders is a zip's extraction folder: a "*.zip" folder below a folder named Temp, or
// Explorer's "Temp<n>_*.zip" anywhere. Paths may use "\" or "/" and are compared without
// letter case, as Windows names are. A temporary folder that is a drive's root (TEMP=C:\ on
// an old machine) is passed over, or every folder of the drive would count.
bool isInTemporaryFolder(const QString& folder, const QStringList& temporaryFolders);

} // namespace pd
