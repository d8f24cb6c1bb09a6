#include "ui/messages.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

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

// Qt's own file dialog writes the files' dates in the desktop's language
// ("25 Dec 2026 12:09:22" where the system speaks C); the program's dates
// are Japanese wherever it runs.
class JapaneseFileDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                if (modified.isValid())
                    return QLocale().toString(modified, QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QStringList RunFileDialog(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    switch (request.mode) {
    case FileDialogMode::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogMode::OpenSeveral:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogMode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is asked in Japanese by AskSaveFileName (or
        // by the command itself), once, and through the message handler.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    }
    // A desktop's own dialog (where one is offered) speaks the desktop's
    // language and takes no model; Qt's dialog takes the dates in Japanese.
    dialog.setProxyModel(new JapaneseFileDates(&dialog));
    // Qt's detail view gives size, kind and date a fixed narrow width that
    // cuts a date in the middle ("2026/1... 12:19"): they take what their
    // texts need and the name the rest.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (request.chosenFilter && !request.chosenFilter->isEmpty())
        dialog.selectNameFilter(*request.chosenFilter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (request.chosenFilter)
        *request.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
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
    return RunFileDialog(parent, request).value(0);
}

QStringList AskFileNames(QWidget* parent, const FileRequest& request)
{
    FileRequest several = request;
    several.mode = FileDialogMode::OpenSeveral;
    if (CurrentFileHandler())
        return CurrentFileHandler()(parent, several).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return RunFileDialog(parent, several);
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
