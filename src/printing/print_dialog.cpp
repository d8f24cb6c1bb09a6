#include "printing/print_dialog.h"

#include "ui/messages.h"
#include "workplace/session_state.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace divez {

QRect TwipsRect(int left, int top, int width, int height)
{
    constexpr int kTwipsPerPixel = 15;
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

QColor PrinterDialogBackColour()
{
    return QColor(230, 230, 242);
}

namespace {

void PaintBack(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, PrinterDialogBackColour());
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

// ------------------------------------------------------ PrinterChoiceDialog

QLabel* PrinterChoiceDialog::MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* label = Make<QLabel>(parent, name, place);
    label->setText(text);
    // A caption sized for a narrower font grows to the left, towards the
    // frame's margin, so it shows whole and still ends before its box.
    if (const int needed = label->sizeHint().width(); !place.isNull() && needed > place.width()) {
        const int right = place.x() + place.width();
        const int left = std::max(0, right - needed);
        label->setGeometry(left, place.y(), std::max(needed, right - left), place.height());
    }
    return label;
}

PrinterChoiceDialog::PrinterChoiceDialog(SessionState& session, CurrentPrinter& printer,
                                         PrinterCatalog& catalog, QWidget* parent)
    : QDialog(parent), session_(session), printer_(printer), catalog_(catalog)
{
    setModal(true);
    PaintBack(this);
}

void PrinterChoiceDialog::PlaceControls(const QString& propertiesCaption)
{
    // A plain strip along the top edge, a shade darker than the dialog.
    picture1_ = Make<QLabel>(this, "Picture1", TwipsRect(0, 0, 9495, 375));
    picture1_->setAutoFillBackground(true);
    QPalette strip = picture1_->palette();
    strip.setColor(QPalette::Window, QColor(96, 96, 160));
    picture1_->setPalette(strip);

    frame2_ = Make<QGroupBox>(this, "Frame2", TwipsRect(120, 480, 7335, 1095));
    frame2_->setTitle(u"プリンタ"_s);
    label1_ = MakeLabel(frame2_, "Label1", u"名前(&N)："_s, TwipsRect(480, 240, 1095, 375));
    // The printer is chosen from the system's list, by the mouse or by keys
    // (arrows, a name's first letters): no text typed into it, a stray key
    // meant for another box included, can stand for a printer.
    combo3_ = Make<QComboBox>(frame2_, "Combo3", TwipsRect(1440, 240, 3615, 300));
    label1_->setBuddy(combo3_);
    command3_ = Make<QPushButton>(frame2_, "Command3", TwipsRect(5400, 240, 1695, 375));
    command3_->setText(propertiesCaption);
    command3_->setAutoDefault(false);
    label6_ = MakeLabel(frame2_, "Label6", {}, TwipsRect(1440, 600, 4095, 255));
    label4_ = MakeLabel(frame2_, "Label4", {}, TwipsRect(5400, 600, 1455, 375));
    combo1_ = Make<QComboBox>(frame2_, "Combo1", {});
    combo1_->hide();

    frame1_ = Make<QGroupBox>(this, "Frame1", TwipsRect(120, 1680, 7335, 1095));
    frame1_->setTitle(u"プリンタの用紙"_s);
    label2_ = MakeLabel(frame1_, "Label2", u"サイズ(&Z)："_s, TwipsRect(480, 240, 975, 375));
    combo2_ = Make<QComboBox>(frame1_, "Combo2", TwipsRect(1440, 240, 3615, 315));
    combo2_->setEditable(true);
    combo2_->setInsertPolicy(QComboBox::NoInsert);
    label2_->setBuddy(combo2_);
    label3_ = MakeLabel(frame1_, "Label3", u"給紙方法："_s, TwipsRect(480, 720, 855, 255));
    label7_ = MakeLabel(frame1_, "Label7", {}, TwipsRect(1440, 720, 5415, 255));
    label8_ = MakeLabel(frame1_, "Label8", {}, {});
    label8_->hide();

    for (QWidget* w : {static_cast<QWidget*>(frame2_), static_cast<QWidget*>(frame1_)})
        PaintBack(w);

    connect(combo3_, &QComboBox::activated, this, &PrinterChoiceDialog::ChoosePrinter);
    connect(combo2_, &QComboBox::activated, this, &PrinterChoiceDialog::ApplyPaperSize);
    connect(command3_, &QPushButton::clicked, this, &PrinterChoiceDialog::ShowPrinterProperties);
}

void PrinterChoiceDialog::MakeCurrent(int index)
{
    const QStringList names = catalog_.PrinterNames();
    if (index < 0 || index >= names.size())
        return;
    printer_.deviceName = names[index];
    if (combo3_->currentIndex() != index && index < combo3_->count())
        combo3_->setCurrentIndex(index);
}

void PrinterChoiceDialog::FillPrinters()
{
    const QString wanted = printer_.deviceName;
    combo3_->clear();
    const QStringList names = catalog_.PrinterNames();
    // A printer that has gone gives way to the system's default one, and
    // the user is told so when the dialog shows, to choose again.
    goneNotice_.clear();
    QString chosen = wanted;
    if (!names.contains(wanted)) {
        if (!wanted.isEmpty())
            goneNotice_ = catalog_.UnavailableText(wanted);
        chosen = FallbackPrinterName(catalog_);
    }
    chosenPrinterIndex_ = std::max(0, static_cast<int>(names.indexOf(chosen)));
    for (const QString& name : names)
        combo3_->addItem(name);
    // With no printer at all the box still names the one asked for, as a
    // text shown in place of a choice.
    combo3_->setPlaceholderText(names.isEmpty() ? wanted : QString());
    MakeCurrent(chosenPrinterIndex_);
    ShowPrinterPaperInfo();
}

void PrinterChoiceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (goneNotice_.isEmpty())
        return;
    // Over the dialog, so the user sees which printer is chosen instead.
    QTimer::singleShot(0, this, [this] {
        const QString notice = goneNotice_;
        goneNotice_.clear();
        if (!notice.isEmpty() && isVisible())
            Caution(this, notice);
    });
}

void PrinterChoiceDialog::ChoosePrinter(int index)
{
    if (combo3_->currentText().isEmpty())
        return;
    chosenPrinterIndex_ = index;
    MakeCurrent(index);
    ShowPrinterPaperInfo();
}

void PrinterChoiceDialog::SetPaperControlsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(label2_), static_cast<QWidget*>(label3_),
                       static_cast<QWidget*>(label7_), static_cast<QWidget*>(label8_),
                       static_cast<QWidget*>(combo2_)})
        w->setEnabled(enabled);
    QPalette p = combo2_->palette();
    p.setColor(QPalette::Base, enabled ? palette().color(QPalette::Base)
                                       : palette().color(QPalette::Button));
    combo2_->setPalette(p);
}

void PrinterChoiceDialog::ShowPrinterPaperInfo()
{
    combo1_->clear();
    combo2_->clear();
    label7_->clear();
    label8_->clear();
    frame1_->setEnabled(true);
    SetPaperControlsEnabled(true);

    const PrinterCapabilities caps = catalog_.Capabilities(printer_.deviceName);
    if (caps.paperCodes.isEmpty()) {
        SetPaperControlsEnabled(false);
        return;
    }
    for (int code : caps.paperCodes)
        combo1_->addItem(PaperCodeLabel(code), code);
    // Linux printing does not say how many copies a printer takes: the line
    // stays empty rather than showing a made-up number.
    label6_->setText(caps.maxCopies ? CopiesLine(*caps.maxCopies) : QString());
    label7_->setText(PaperSourceText(caps.paperSource));
    if (caps.paperNames.isEmpty()) {
        SetPaperControlsEnabled(false);
        return;
    }
    for (const QString& name : caps.paperNames)
        combo2_->addItem(PaperNameFromBlock(name));
    ShowPaperDimensions();
}

void PrinterChoiceDialog::ShowPaperDimensions()
{
    if (formPaper_) {
        combo2_->setEditText(PaperDescription(formPaper_->windowsId(), formPaper_->size(QPageSize::Millimeter)));
        return;
    }
    const PrinterCapabilities caps = catalog_.Capabilities(printer_.deviceName);
    combo2_->setEditText(PaperDescription(caps.paperCode, caps.physicalSizeMm));
}

void PrinterChoiceDialog::ApplyPaperSize(int index)
{
    if (index < 0 || index >= combo1_->count())
        return;
    combo1_->setCurrentIndex(index);
    if (combo1_->currentText().isEmpty() || combo3_->currentText().isEmpty())
        return;
    catalog_.SetDefaultPaper(printer_.deviceName, combo1_->itemData(index).toInt());
}

void PrinterChoiceDialog::ShowPrinterProperties()
{
    const QString name = printer_.deviceName;
    if (catalog_.HasPropertySheet(name)) {
        // The printer's own page settings stand in for the driver's sheet;
        // the paper chosen there becomes the printer's default for this run.
        QPrinter device(QPrinterInfo::printerInfo(name));
        const int paper = catalog_.Capabilities(name).paperCode;
        if (paper > 0)
            device.setPageSize(QPageSize(QPageSize::id(paper)));
        QPageSetupDialog sheet(&device, this);
        if (sheet.exec() == QDialog::Accepted)
            catalog_.SetDefaultPaper(name, device.pageLayout().pageSize().windowsId());
    } else {
        label4_->setText(u"表示できません。"_s);
    }
    MakeCurrent(chosenPrinterIndex_);
    ShowPrinterPaperInfo();
}

void PrinterChoiceDialog::done(int result)
{
    session_.PrinterDeviceName = printer_.deviceName;
    QDialog::done(result);
}

// ---------------------------------------------------------------- PrintDialog

PrintDialog::PrintDialog(SessionState& session, CurrentPrinter& printer, PrinterCatalog& catalog,
                         QWidget* parent)
    : PrinterChoiceDialog(session, printer, catalog, parent)
{
    setObjectName(u"frmPrinter"_s);
    setWindowTitle(u"印刷"_s);
    setFixedSize(TwipsRect(0, 0, 7800, 3750).size());
    PlaceControls(u"ﾌﾟﾛﾊﾟﾃｨ(&U)..."_s);

    command1_ = Make<QPushButton>(this, "Command1", TwipsRect(4680, 3000, 1215, 375));
    command1_->setText(u"印刷(&P)"_s);
    command1_->setDefault(true);
    command5_ = Make<QPushButton>(this, "Command5", TwipsRect(6120, 3000, 1215, 375));
    command5_->setText(u"ｷｬﾝｾﾙ"_s);
    command5_->setAutoDefault(false);
    connect(command1_, &QPushButton::clicked, this, &PrintDialog::Print);
    connect(command5_, &QPushButton::clicked, this, [this] {
        session_.PrintConfirmed = false;
        reject();
    });

    // The forms are laid out on A4 and handed over as A4 to every printer,
    // a Letter queue's too.
    formPaper_ = QPageSize(QPageSize::A4);
    FillPrinters();
    session_.PrintConfirmed = false;
}

void PrintDialog::ShowFormPaper(const QPageSize& paper)
{
    formPaper_ = paper;
    if (combo2_->isEnabled())
        ShowPaperDimensions();
}

QString PdfFileProposal(const QString& screenName, const QDate& from, const QDate& to)
{
    const QString format = QStringLiteral("yyyyMMdd");
    // A screen's title may hold characters no file name takes, and spaces.
    QString name = screenName;
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\s\\x{3000}]+"));
    name.replace(unfit, QStringLiteral("_"));
    while (name.startsWith(u'_'))
        name.remove(0, 1);
    while (name.endsWith(u'_'))
        name.chop(1);
    if (from.isValid())
        name += u'_' + from.toString(format);
    if (to.isValid() && to != from)
        name += (from.isValid() ? u"-"_s : u"_"_s) + to.toString(format);
    return name;
}

QString PrintDialog::AskPdfFile()
{
    // The screen's name and period; a screen that names no period still
    // gives its own name (its title), never a name of no screen.
    QString proposal = pdfProposal_;
    if (proposal.isEmpty() && parentWidget())
        proposal = PdfFileProposal(parentWidget()->window()->windowTitle(), {}, {});
    QString start = printer_.pdfFile;
    if (start.isEmpty() || !proposal.isEmpty()) {
        // The folder of the last PDF, else the one of the open file, else
        // the documents: never the program's working directory.
        QString folder = printer_.pdfFile.isEmpty() ? QString() : QFileInfo(printer_.pdfFile).absolutePath();
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = session_.DatabaseFolder;
        if (folder.isEmpty() || QDir::isRelativePath(folder) || !QDir(folder).exists())
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        start = QDir(folder).filePath((proposal.isEmpty() ? u"印刷"_s : proposal) + u".pdf"_s);
    }
    // Through the shared save question: an existing file is replaced only
    // after the user said so.
    return AskSaveFileName(this, {FileDialogMode::Save, u"PDF ファイルに印刷"_s, start, u"PDF ファイル (*.pdf)"_s},
                           u"pdf"_s);
}

void PrintDialog::Print()
{
    if (printer_.IsPdf()) {
        const QString file = AskPdfFile();
        if (file.isEmpty())
            return;  // no file, no print: the user chooses again or cancels
        printer_.pdfFile = file;
    } else if (const QString waiting = catalog_.WaitingText(printer_.deviceName); !waiting.isEmpty()) {
        // The job is kept, not lost: the print goes on, and the user knows
        // why nothing comes out yet.
        Inform(this, waiting);
    }
    session_.PrintConfirmed = true;
    accept();
}

}  // namespace divez
