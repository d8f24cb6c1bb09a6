#include "ui/password_echo.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace divez {
namespace {

// The application's style with "*" as the password mark.
class AsteriskEchoStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void EchoPasswordAsAsterisks(QLineEdit* box)
{
    auto* style = new AsteriskEchoStyle;
    style->setParent(box);  // goes with the box
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

}  // namespace divez
