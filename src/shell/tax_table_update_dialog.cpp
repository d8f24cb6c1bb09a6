/*
 * Shows where the tax-table files are and how to overwrite them, and puts that folder on the
 * clipboard as soon as the dialog is built. OK leaves the path there and opens the folder, while
 * every cancelling way out empties the clipboard. All three uses of the folder start from
 * TaxTableFolder, so the text shown, the text copied and the folder opened agree.
 */
#include "shell/tax_table_update_dialog.h"

#include "data/paths.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace divez {

QStringList TaxTableFileNames()
{
    return {QStringLiteral("2007_01.txt"), QStringLiteral("2007_03.txt"),
            QStringLiteral("2007_04.txt")};
}

QString TaxTableFolder()
{
    return ProgramFolder();
}

TaxTableUpdateDialog::TaxTableUpdateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogUpdate"));
    setWindowTitle(QStringLiteral("Update"));

    auto* frame = new QGroupBox(QStringLiteral("アップデート版のセットアップの方法"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // The %1 becomes the file names joined by 、, so the text follows the list in
    // TaxTableFileNames.
    auto* step1 = new QLabel(
        QStringLiteral("新年度版の源泉徴収税額表（%1）は、下記のフォルダにあります。")
            .arg(TaxTableFileNames().join(QStringLiteral("、"))),
        frame);
    step1->setObjectName(QStringLiteral("Label1"));
    step1->setWordWrap(true);
    auto* step2 = new QLabel(
        QStringLiteral("新しい年度のファイルを同じ名前でこのフォルダに上書きしてください。"
                       "プログラムの入れ替えや、ダウンロードしたプログラムの実行は必要ありません。"),
        frame);
    step2->setObjectName(QStringLiteral("Label2"));
    step2->setWordWrap(true);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(step1);
    frameLayout->addWidget(step2);

    auto* note = new QLabel(QStringLiteral("解凍先フォルダをクリップボードにコピーしました。"), this);
    note->setObjectName(QStringLiteral("Label3"));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("Text1"));
    folder_->setReadOnly(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // Enter confirms, even though the read-only folder field can have the focus.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, &TaxTableUpdateDialog::Confirm);
    // Goes to this class's reject, so the button clears the clipboard just as Esc does.
    connect(cancel, &QPushButton::clicked, this, &TaxTableUpdateDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(note);
    layout->addWidget(folder_);
    layout->addLayout(buttons);
    // Taken after the layout is filled, so the height fits the contents.
    resize(520, sizeHint().height());

    // On load: the folder is shown and is the only thing on the clipboard.
    const QString folder = QDir::toNativeSeparators(TaxTableFolder());
    folder_->setText(folder);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(folder);
}

// Closes whether or not the folder could be opened. accept() does not pass through reject(), so
// the path stays on the clipboard.
void TaxTableUpdateDialog::Confirm()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(TaxTableFolder()));
    accept();
}

void TaxTableUpdateDialog::reject()
{
    // Clears whatever the clipboard holds by now, including something copied since the dialog
    // opened.
    QGuiApplication::clipboard()->clear();
    QDialog::reject();
}

}  // namespace divez
