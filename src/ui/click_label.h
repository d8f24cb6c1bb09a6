#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace divez {

// A caption that acts as a link: the ledger's tool entries and the
// retirement link are labels the user clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled()) {
            emit clicked();
            event->accept();
            return;
        }
        QLabel::mousePressEvent(event);
    }
};

}  // namespace divez
