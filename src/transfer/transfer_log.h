#pragma once

#include "core/transfer/ftp_upload.h"

#include <QGroupBox>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace divez {

class ClickLabel;
class ScreenOpener;

// The transfer log of an export screen: the panel "通信ログ" (Frame1) with
// the state texts of the last upload (txtdata) and its close button "×"
// (Command5), the link that shows and hides it (Label8), the link to the
// FTP site (Label9) and the completion notice (Label10). The screen places
// the panel and the labels; the panel owns nothing else.
class TransferLog : public QGroupBox {
    Q_OBJECT
public:
    explicit TransferLog(QWidget* screen);

    ClickLabel* toggleLabel() const { return label8_; }
    ClickLabel* siteLabel() const { return label9_; }
    QWidget* doneLabel() const;
    QPlainTextEdit* text() const { return text_; }

    void Clear();
    void AppendState(int state, const QString& response);
    QString Text() const;
    // Shows or hides the panel and sets the link's caption.
    void SetOpen(bool open);
    bool IsOpen() const { return isVisible(); }
    // Called after the panel opens or closes (the screens resize a grid).
    std::function<void(bool open)> onToggled;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* text_ = nullptr;
    QPushButton* close_ = nullptr;
    ClickLabel* label8_ = nullptr;
    ClickLabel* label9_ = nullptr;
    ClickLabel* label10_ = nullptr;
    QString siteAddress_;

public:
    void SetSiteAddress(const QString& address) { siteAddress_ = address; }
    const QString& SiteAddress() const { return siteAddress_; }
};

// The FTP upload of an export screen once its files are written: confirms
// the stored FTP address (opening the settings form "DialogInet" when it is
// not set), sends the files with the log filling, asks before replacing a
// file on the server, and deletes the sent files from the work folder.
// Shows every message itself. `settingsNotSetFocus` runs after the
// "settings wrong" message (the combined screen moves the focus).
struct UploadRun {
    bool connected = false;  // false: stopped before connecting
    bool ok = false;
    // The FTP settings window was opened (no address stored): the screen is
    // active again afterwards and reads its lists again.
    bool openedSettings = false;
    UploadOutcome outcome;
};
UploadRun RunExportUpload(QWidget* screen, ScreenOpener* opener, TransferLog& log, const QList<UploadItem>& items);

// "ＦＴＰサイトにデータファイルをアップロードします。よろしいですか？" with Yes
// as the default; true for Yes.
bool AskUploadQuestion(QWidget* screen);

// The opening of a one-file export upload: asks first, hides the log's
// labels and, when `noRows` finds rows to write, prepares the work folder.
// Empty when the upload stops here; every message is already shown.
std::optional<QString> BeginExportUpload(QWidget* screen, TransferLog& log, const std::function<bool()>& noRows);

struct ExportSummary;

// The mail hand-off of an export screen: asks `question`, writes the files
// with `save` and opens "DialogExportMail" with the subject, files and body
// that `summary` then holds (an empty request when nothing was written).
void HandOffExportMail(QWidget* screen, ScreenOpener* opener, const QString& question,
                       const std::function<bool()>& save, const ExportSummary& summary);

}  // namespace divez
