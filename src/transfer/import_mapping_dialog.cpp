/*
 * Builds a dialog that pairs each field of an import with a column heading taken from a sample
 * file, and stores the pairs as that kind's column mapping. The edits live in mapping_, and the
 * grid mirrors it row for row, so row r always shows entry r. Choosing a file fills the heading
 * list, and picking a heading writes it to the current entry in both places. Saving happens only
 * on OK, after the required entries are checked; cancelling drops the edits. The constructor has
 * to load the mapping before it builds the grid, because the row count comes from it.
 */
#include "transfer/import_mapping_dialog.h"

#include "core/transfer/table_text.h"
#include "ui/messages.h"
#include "workplace/workplace_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr int kTwipsPerPixel = 15;

// The form name, caption and field heading of each mapping's dialog.
struct KindTexts {
    QString formName;
    QString caption;
    QString fieldHeading;
};

KindTexts TextsOf(MappingKind kind)
{
    switch (kind) {
    case MappingKind::Employee:
        return {u"DialogTabN"_s, u"従業員台帳　ｲﾝﾎﾟｰﾄの設定"_s, u"従業員台帳フィールド"_s};
    case MappingKind::Shift: return {u"DialogTabS"_s, u"シフト表　ｲﾝﾎﾟｰﾄの設定"_s, u"シフト表フィールド"_s};
    case MappingKind::Attendance: return {u"DialogTabE"_s, u"出勤簿　ｲﾝﾎﾟｰﾄの設定"_s, u"出勤簿フィールド"_s};
    }
    // Reached only for a value outside the three enumerators; the dialog would then get empty
    // texts.
    return {};
}

}  // namespace

ImportMappingDialog::ImportMappingDialog(MappingKind kind, bool fromFtp, const QString& sampleFile,
                                         const QString& exportFolder, FtpFetch ftpFetch, QWidget* parent)
    : QDialog(parent), kind_(kind), fromFtp_(fromFtp), exportFolder_(exportFolder), ftpFetch_(std::move(ftpFetch))
{
    setObjectName(TextsOf(kind).formName);
    setWindowTitle(TextsOf(kind).caption);

    auto* label1 = new QLabel(u"インポートするファイルの選択(&S)"_s, this);
    label1->setObjectName(u"Label1"_s);
    sampleFile_ = new QLineEdit(sampleFile, this);
    sampleFile_->setObjectName(u"Text2"_s);
    sampleFile_->setReadOnly(true);
    label1->setBuddy(sampleFile_);
    browse_ = new QPushButton(u"参照(&B)"_s, this);
    browse_->setObjectName(u"Command1"_s);
    auto* label2 = new QLabel(u"項目(&F)"_s, this);
    label2->setObjectName(u"Label2"_s);
    headings_ = new QComboBox(this);
    headings_->setObjectName(u"Combo1"_s);
    // Stays disabled until a sample file has been read. Assign checks this state too, so the
    // assign button does nothing before then.
    headings_->setEnabled(false);
    headings_->setMinimumWidth(2400 / kTwipsPerPixel);
    label2->setBuddy(headings_);
    assign_ = new QPushButton(u"項目の割り当て(M)"_s, this);
    assign_->setObjectName(u"Command2"_s);
    undo_ = new QPushButton(u"戻す(&U)"_s, this);
    undo_->setObjectName(u"Command5"_s);
    // Only the employee kind gets this box. For the others defaults_ stays null, hence the null
    // checks wherever it is used.
    if (kind == MappingKind::Employee) {
        defaults_ = new QCheckBox(u"既定値"_s, this);
        defaults_->setObjectName(u"Check1"_s);
    }

    grid_ = new QTableWidget(this);
    grid_->setObjectName(u"MSFlexGrid1"_s);
    grid_->setColumnCount(2);
    grid_->setHorizontalHeaderLabels({TextsOf(kind).fieldHeading, u"インポートする項目"_s});
    // Integer division drops the fraction: 3980 / 15 gives 265 pixels for the employee kind, 4000
    // / 15 gives 266 for the others.
    const int columnWidth = (kind == MappingKind::Employee ? 3980 : 4000) / kTwipsPerPixel;
    grid_->setColumnWidth(0, columnWidth);
    grid_->setColumnWidth(1, columnWidth);
    grid_->verticalHeader()->setVisible(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setMinimumWidth(2 * columnWidth + 24);

    ok_ = new QPushButton(u"OK"_s, this);
    ok_->setObjectName(u"Command3"_s);
    cancel_ = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    cancel_->setObjectName(u"Command4"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise; turning it off keeps Enter
    // from picking these two that way.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(label1, 0, 0, 1, 2);
    top->addWidget(sampleFile_, 1, 0, 1, 2);
    top->addWidget(browse_, 1, 2);
    top->addWidget(label2, 2, 0);
    top->addWidget(headings_, 3, 0);
    top->addWidget(assign_, 3, 1);
    top->addWidget(undo_, 3, 2);
    if (defaults_)
        top->addWidget(defaults_, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(2 * columnWidth + 60, kind == MappingKind::Employee ? 640 : 460);

    connect(browse_, &QPushButton::clicked, this, &ImportMappingDialog::Browse);
    connect(assign_, &QPushButton::clicked, this, &ImportMappingDialog::Assign);
    // activated fires only on a choice by the user, so refilling the list in ReadHeadings does not
    // assign anything by itself.
    connect(headings_, qOverload<int>(&QComboBox::activated), this, [this](int) { Assign(); });
    connect(undo_, &QPushButton::clicked, this, &ImportMappingDialog::Undo);
    if (defaults_)
        connect(defaults_, &QCheckBox::clicked, this, &ImportMappingDialog::ToggleDefault);
    connect(ok_, &QPushButton::clicked, this, &ImportMappingDialog::SaveAndClose);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    mapping_ = LoadMappingForEditing(kind);
    RebuildGrid();
    SetCurrentEntry(0);
    if (!sampleFile.isEmpty() && !fromFtp_)
        ReadHeadings(sampleFile);
}

void ImportMappingDialog::SetCurrentEntry(int entry)
{
    grid_->setCurrentCell(entry, 0);
}

// Gives -1 when no row is current or the row has no mapping entry; Assign and Undo then leave
// everything unchanged.
int ImportMappingDialog::CurrentEntry() const
{
    const int row = grid_->currentRow();
    return row >= 0 && row < mapping_.size() ? row : -1;
}

void ImportMappingDialog::RebuildGrid()
{
    // currentRow is -1 before the first selection, so it is raised to 0. The row is remembered
    // here and limited to the last entry below, which keeps the user's place after the whole
    // mapping is replaced.
    const int current = std::max(0, grid_->currentRow());
    const QStringList labels = MappingLabels(kind_);
    grid_->setRowCount(static_cast<int>(mapping_.size()));
    for (int r = 0; r < mapping_.size(); ++r) {
        // The table owns its items and deletes the one it replaces, so rebuilding does not leak
        // the old cells.
        grid_->setItem(r, 0, new QTableWidgetItem(labels.value(r)));
        grid_->setItem(r, 1, new QTableWidgetItem(mapping_.at(r).heading));
    }
    grid_->setCurrentCell(std::min(current, static_cast<int>(mapping_.size()) - 1), 0);
}

void ImportMappingDialog::ReadHeadings(const QString& path)
{
    headings_->clear();
    const QStringList headings = ReadSampleHeadings(path);
    // A file without headings still yields one blank item. Assign ignores blank text, so that item
    // cannot overwrite an entry.
    headings_->addItems(headings.isEmpty() ? QStringList{QString()} : headings);
    headings_->setEnabled(true);
}

void ImportMappingDialog::Browse()
{
    QString path;
    if (fromFtp_) {
        if (!ftpFetch_)
            return;
        path = ftpFetch_(this);
    } else {
        path = AskImportFile(this, exportFolder_);
    }
    // An empty path means nothing was chosen; the previous sample file and its headings stay in
    // place.
    if (path.isEmpty())
        return;
    sampleFile_->setText(path);
    ReadHeadings(path);
}

void ImportMappingDialog::Assign()
{
    const int entry = CurrentEntry();
    const QString text = headings_->currentText();
    if (entry < 0 || text.isEmpty() || !headings_->isEnabled())
        return;
    // The column number is stored counting from 1: the third heading has index 2 and is saved as
    // column 3.
    mapping_[entry] = {text, headings_->currentIndex() + 1};
    grid_->item(entry, 1)->setText(text);
}

void ImportMappingDialog::Undo()
{
    const int entry = CurrentEntry();
    if (entry < 0)
        return;
    // An empty entry is what SaveAndClose treats as missing, so undoing a required field blocks OK
    // until it is assigned again.
    mapping_[entry] = {};
    grid_->item(entry, 1)->setText(QString());
}

void ImportMappingDialog::ToggleDefault()
{
    if (!defaults_)
        return;
    if (defaults_->isChecked()) {
        // Ticking replaces the whole mapping, including assignments made by hand, and locks the
        // heading list so that Assign has no effect. Unticking does not bring the old entries
        // back: it starts from an empty mapping of the kind's full size.
        mapping_ = DefaultEmployeeMapping();
        headings_->setEnabled(false);
    } else {
        mapping_ = ColumnMapping(MappingSize(kind_));
        headings_->setEnabled(true);
    }
    RebuildGrid();
}

void ImportMappingDialog::SaveAndClose()
{
    // Required entries come first in the mapping and k counts from 1, so k = 3 checks entry 2 and
    // moves to grid row 2. Only the first gap is reported, and the dialog stays open. value()
    // returns an empty entry past the end, so a short mapping counts as missing.
    for (int k = 1; k <= RequiredEntries(kind_); ++k) {
        if (mapping_.value(k - 1).heading.isEmpty()) {
            Inform(this, MissingEntryMessage(kind_, k));
            SetCurrentEntry(k - 1);
            return;
        }
    }
    if (const Result<> saved = SaveColumnMapping(kind_, mapping_); !saved) {
        // Closing as if it had worked would leave the user with an import
        // that still reads the old mapping.
        Inform(this, saved.error);
        return;
    }
    accept();
}

QString AskImportFile(QWidget* parent, const QString& folder)
{
    return AskFileName(parent, {FileDialogMode::Open, kTitleOpen, folder,
                                u"タブ区切りのテキストファイル (*.txt);;DAT形式のファイル (*.dat)"_s});
}

}  // namespace divez
