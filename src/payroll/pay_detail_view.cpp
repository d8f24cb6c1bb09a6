/*
 * Builds a read-only form for one pay row and fills it once, in the constructor. Each box is
 * registered under the column name it shows, so filling is a loop that asks PayRowValue for every
 * registered name. The two derived amounts are computed from the row and written last. Positions
 * are given in twips and turned into pixels on the way to the widgets.
 */
#include "payroll/pay_detail_view.h"

#include "core/payroll/pay_computation.h"
#include "payroll/pay_rows_model.h"
#include "payroll/slip_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace divez {

namespace {

constexpr int kTwipsPerPixel = 15;

// An inch has 1440 twips, so 15 to the pixel corresponds to 96 dots per inch. The division drops
// the remainder: 7965 gives 531, and 100 would give 6.
int Px(int twips)
{
    return twips / kTwipsPerPixel;
}

}  // namespace

PayDetailView::PayDetailView(const PayHistoryRow& row, bool hasRow, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogPrintA2"));
    setWindowTitle(QStringLiteral("個別給料明細"));
    setFixedSize(Px(7965), Px(6765));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(Px(360), Px(240), Px(7215), Px(5895));

    // The amounts typed by hand in the payroll window stand out.
    const QString handTyped = QStringLiteral("background-color: rgb(230, 230, 242);");
    // Creates one box and registers it under its column name. The design text stays unless the row
    // supplies a value later. Px(270) is only 18 pixels, so the height always comes out as 20.
    auto box = [&](const QString& name, int x, int y, int width, const QString& designValue, bool typed,
                   bool number) {
        QLineEdit* edit = MakeShownBox(name, frame);
        edit->setText(designValue);
        edit->setGeometry(Px(x), Px(y), Px(width), std::max(Px(270), 20));
        edit->setAlignment(number ? Qt::AlignRight : Qt::AlignLeft);
        if (typed)
            edit->setStyleSheet(handTyped);
        boxes_.insert(name, edit);
    };
    auto label = [&](const QString& text, int x, int y) {
        auto* l = new QLabel(text, frame);
        l->move(Px(x), Px(y) + 2);
    };
    // A null label leaves that half of the line empty. The box name is the key used to look up the
    // value and may differ from the label: 早朝割増手当 is filled from 早朝手当.
    const struct {
        int y;
        const char16_t* leftLabel;
        const char16_t* leftBox;
        const char16_t* design;
        const char16_t* rightLabel;
        const char16_t* rightBox;
    } rows[] = {
        {720, u"勤務日数", u"勤務日数", u"", nullptr, nullptr},
        {1080, u"勤務時間", u"勤務時間", u"", u"基本給", u"基本給"},
        {1440, u"（残業時間）", u"残業時間", u"", u"残業手当", u"残業手当"},
        {1800, u"（早朝時間）", u"早朝時間", u"", u"早朝割増手当", u"早朝手当"},
        {2160, u"（深夜時間）", u"深夜時間", u"", u"深夜割増手当", u"深夜手当"},
        {2520, nullptr, nullptr, u"", u"特別手当", u"特別手当"},
        {2880, nullptr, nullptr, u"", u"通勤手当", u"通勤手当"},
        {3240, u"厚生年金", u"厚生年金", u"0", u"課税対象額", u"課税対象額"},
        {3600, u"社会保険等", u"社会保険等", u"0", u"控除後対象額", u"控除後対象額"},
        {3960, u"所得税", u"所得税", u"", nullptr, nullptr},
        {4320, u"住民税", u"住民税", u"0", nullptr, nullptr},
        {4680, u"従業員販売", u"従業員販売", u"0", nullptr, nullptr},
    };
    label(QStringLiteral("従業員氏名"), 240, 360);
    box(QStringLiteral("氏名"), 1440, 360, 5415, QString(), false, false);
    // Boxes named here get the hand-typed tint; the two adjustment boxes below ask for it
    // directly.
    const QStringList typed = {QStringLiteral("特別手当"), QStringLiteral("通勤手当"), QStringLiteral("従業員販売")};
    for (const auto& r : rows) {
        if (r.leftLabel) {
            const QString name = QString::fromUtf16(r.leftBox);
            label(QString::fromUtf16(r.leftLabel), 240, r.y);
            box(name, 1440, r.y, name == QStringLiteral("勤務日数") ? 615 : 1695, QString::fromUtf16(r.design),
                typed.contains(name), true);
        }
        if (r.rightLabel) {
            const QString name = QString::fromUtf16(r.rightBox);
            label(QString::fromUtf16(r.rightLabel), 3480, r.y);
            box(name, 4680, r.y, 2175, QString(), typed.contains(name), true);
        }
    }
    box(QStringLiteral("調整"), 240, 5040, 1095, QStringLiteral("調整額"), true, false);
    box(QStringLiteral("調整額"), 1440, 5040, 1695, QStringLiteral("0"), true, true);
    label(QStringLiteral("支給額"), 240, 5400);
    box(QStringLiteral("支給額"), 1440, 5400, 4215, QString(), false, true);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("OKButton"));
    close->setGeometry(Px(3360), Px(6240), Px(1215), Px(375));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    qint64 taxable = 0;
    qint64 afterDeductions = 0;
    if (hasRow) {
        // A name for which PayRowValue has no value comes back as an invalid variant, and that box
        // keeps its design text.
        for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
            const QVariant v = PayRowValue(row, it.key());
            if (v.isValid())
                it.value()->setText(v.toString());
        }
        // The commuting allowance counts only above its tax-free limit.
        taxable = TaxableGross(row);
        // With a taxable amount of 250000, a pension of 20000 and social insurance of 12000 this
        // gives 218000. The result is not held at 0, so larger deductions show as a negative
        // number.
        afterDeductions = taxable - row.pension - row.socialInsurance;
    }
    // Written after the loop, so the computed amounts stand whatever the loop put into these two
    // boxes, and both show 0 when there is no row.
    boxes_.value(QStringLiteral("課税対象額"))->setText(QString::number(taxable));
    boxes_.value(QStringLiteral("控除後対象額"))->setText(QString::number(afterDeductions));
}

// An unknown name gives an empty string, which a caller cannot tell from a box that is empty.
QString PayDetailView::BoxText(const QString& name) const
{
    const QLineEdit* edit = boxes_.value(name);
    return edit ? edit->text() : QString();
}

}  // namespace divez
