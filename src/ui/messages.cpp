#include "ui/messages.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <utility>

namespace divez {
namespace {

MessageHandler& CurrentMessageHandler()
{
    static MessageHandler handler;
    return handler;
}

FileHandler& CurrentFileHandler()
{
    static FileHandler handler;
    return handler;
}

}  // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageRequest& request)
{
    if (CurrentMessageHandler())
        return CurrentMessageHandler()(parent, request);
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    else if (request.buttons & QMessageBox::Yes)
        box.setDefaultButton(QMessageBox::Yes);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Inform(QWidget* parent, const QString& text, const QString& title)
{
    ShowMessage(parent, {QMessageBox::Information, title, text, QMessageBox::Ok});
}

void Caution(QWidget* parent, const QString& text, const QString& title)
{
    ShowMessage(parent, {QMessageBox::Warning, title, text, QMessageBox::Ok});
}

namespace {

// Holds the texts for a screen not yet shown; a child of the screen, so it
// goes with it.
class CautionOnShow : public QObject {
public:
    explicit CautionOnShow(QWidget* screen) : QObject(screen), screen_(screen)
    {
        setObjectName(QStringLiteral("CautionOnShow"));
        screen->installEventFilter(this);
    }
    void Add(const QString& text) { texts_ << text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == screen_ && event->type() == QEvent::Show && !texts_.isEmpty()) {
            screen_->removeEventFilter(this);
            // After the show is done, so the message stands over the screen.
            QTimer::singleShot(0, this, [this] {
                const QStringList texts = std::exchange(texts_, {});
                Caution(screen_, texts.join(QLatin1Char('\n')));
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget* screen_;
    QStringList texts_;
};

}  // namespace

void CautionWhenShown(QWidget* screen, const QString& text)
{
    if (!screen)
        return;
    if (screen->isVisible()) {
        QPointer<QWidget> guard(screen);
        QTimer::singleShot(0, screen, [guard, text] {
            if (guard)
                Caution(guard, text);
        });
        return;
    }
    auto* pending = screen->findChild<CautionOnShow*>(QStringLiteral("CautionOnShow"), Qt::FindDirectChildrenOnly);
    if (!pending)
        pending = new CautionOnShow(screen);
    pending->Add(text);
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& title,
              QMessageBox::StandardButton defaultButton)
{
    return ShowMessage(parent, {QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, defaultButton}) == QMessageBox::Yes;
}

QString DialogStartFolder(const QString& start)
{
    if (start.isEmpty())
        return QDir::homePath();
    const QFileInfo info(start);
    // A relative name or a folder that is gone would open the dialog in the
    // program's working directory (the source tree after scripts/run); the
    // user's folder is where a person looks for their files. A proposed
    // file name is kept.
    if (info.isAbsolute() && (info.isDir() || info.absoluteDir().exists()))
        return start;
    const bool namesFile = !info.isDir() && !info.suffix().isEmpty();
    return namesFile ? QDir(QDir::homePath()).filePath(info.fileName()) : QDir::homePath();
}

QString AskFileName(QWidget* parent, const FileRequest& asked)
{
    FileRequest request = asked;
    request.folder = DialogStartFolder(asked.folder);
    if (CurrentFileHandler())
        return CurrentFileHandler()(parent, request);
    if (request.mode == FileDialogMode::OpenSeveral)
        return AskFileNames(parent, request).join(QLatin1Char('\n'));
    if (request.mode == FileDialogMode::Open)
        return QFileDialog::getOpenFileName(parent, request.title, request.folder, request.filter);
    // The overwrite question is asked in Japanese by AskSaveFileName (or by
    // the command itself), once, and through the message handler.
    return QFileDialog::getSaveFileName(parent, request.title, request.folder, request.filter,
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

QStringList AskFileNames(QWidget* parent, const FileRequest& request)
{
    FileRequest several = request;
    several.mode = FileDialogMode::OpenSeveral;
    if (CurrentFileHandler())
        return CurrentFileHandler()(parent, several).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(parent, several.title, several.folder, several.filter);
}

QString OverwriteQuestionText()
{
    return QStringLiteral("指定した名前のファイルが存在します。\n上書きしますか？");
}

QString AskSaveFileName(QWidget* parent, const FileRequest& request, const QString& suffix)
{
    FileRequest save = request;
    save.mode = FileDialogMode::Save;
    QString path = AskFileName(parent, save);
    if (path.isEmpty())
        return {};
    if (!suffix.isEmpty() && !path.endsWith(u'.' + suffix, Qt::CaseInsensitive))
        path += u'.' + suffix;
    if (QFileInfo(path).isDir()) {
        Caution(parent, QStringLiteral("「") + path + QStringLiteral("」はフォルダです。ファイル名を指定してください。"));
        return {};
    }
    if (!ConfirmReplace(parent, path))
        return {};
    return path;
}

bool ConfirmReplace(QWidget* parent, const QString& path)
{
    return !QFileInfo::exists(path) ||
           AskYesNo(parent, OverwriteQuestionText(), QStringLiteral("Question"), QMessageBox::No);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    return std::exchange(CurrentMessageHandler(), std::move(handler));
}

FileHandler SetFileHandler(FileHandler handler)
{
    return std::exchange(CurrentFileHandler(), std::move(handler));
}

}  // namespace divez
