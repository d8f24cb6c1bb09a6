#pragma once

#include "workplace/workplace_file.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace divez {

// Takes the automatic backup copy of a workplace file on a thread of its
// own, so the main window shows at once however large the file is. The copy
// keeps every guarantee of MakeBackupCopyOfFile: its own read-only connection
// reads one consistent state, the work file is checked, and one rename puts
// it in place, so the last good copy stays until the new one is whole.
//
// Owned by the main window and used from the user-interface thread only; one
// copy at a time. The destructor waits for a running copy.
class BackgroundBackup : public QObject {
    Q_OBJECT
public:
    explicit BackgroundBackup(QObject* parent = nullptr);
    ~BackgroundBackup() override;
    BackgroundBackup(const BackgroundBackup&) = delete;
    BackgroundBackup& operator=(const BackgroundBackup&) = delete;

    // Starts copying `sourcePath` to `target`, after any copy still running;
    // with `expected`, only the file the workplace opened with is copied
    // (MakeBackupCopyOfFile).
    void Start(const QString& sourcePath, const QString& target, const QByteArray& expected = {});
    bool IsRunning() const;
    // Waits for a running copy to end (before its source is closed or
    // replaced, and at shut-down). Finished is still delivered.
    void Wait();

signals:
    // Delivered on the user-interface thread when a copy has ended.
    void Finished(const divez::FileOpResult& result);

private:
    void Done();

    QThread* thread_ = nullptr;
    std::shared_ptr<FileOpResult> result_;
    quint64 run_ = 0;  // which copy a late "finished" belongs to
};

}  // namespace divez
