#pragma once

#include <QString>

namespace divez {

// The read-only folder "beside the program": template and sample files, tax
// tables, default mapping files, help pages. DIVEZ_PROGRAM_DIR overrides it.
QString ProgramFolder();

// The per-user folder (created 0700) for every file the programs write:
// backups, work files of repair and compaction, the sent-mail log, the
// mapping files once changed. DIVEZ_USER_DIR overrides it.
QString UserFolder();

// The work folder for files to mail or upload (UserFolder()/temp, 0700).
QString WorkFolder();

// A file name inside ProgramFolder() / UserFolder().
QString ProgramFile(const QString& name);
QString UserFile(const QString& name);

}  // namespace divez
