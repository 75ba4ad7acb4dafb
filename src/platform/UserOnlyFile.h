#pragma once

#include <QString>

namespace platform {

// Makes a file of the program's own readable and writable by the user alone (mode 0600)
// from its creation: when nothing of its name exists, the file is created empty with that
// mode, so that whatever writes it next keeps the mode (QSaveFile and QSettings take the
// mode of the file they replace, SQLite gives its journals the database's). An existing
// file is left as it is. If the file made here is still empty when this goes (the write
// failed, or nothing was written), it is removed again.
class UserOnlyFile
{
public:
    explicit UserOnlyFile(const QString& fileName);
    ~UserOnlyFile();
    UserOnlyFile(const UserOnlyFile&) = delete;
    UserOnlyFile& operator=(const UserOnlyFile&) = delete;

private:
    QString m_fileName;
    bool m_created = false;
};

} // namespace platform
