// The main program on a workplace whose recorded layout version is above
// the one it writes (a newer program's file): told as a newer program's
// file when it opens, as a newer file format is, and the file is left as
// it was however the window starts on it.
#include "app/app_driver.h"

#include "data/storage_failure.h"
#include "support/fixture.h"
#include "ui/messages.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(NewerLayoutOpenTest, ANewerLayoutIsToldWhenTheMainProgramOpensItAndItStaysAsItWas)
{
    test::FileWorkplace newer(true);
    newer.Run(u"PRAGMA user_version = %1"_s.arg(kWorkplaceLayoutVersion + 1));
    const QByteArray before = test::FileDigest(newer.path());
    QStringList shown;
    const MessageHandler previous = SetMessageHandler([&shown](QWidget*, const MessageRequest& r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    {
        std::unique_ptr<MainWindow> window = test::StartNormalSize(newer.path());
        ASSERT_TRUE(window);
        EXPECT_TRUE(shown.contains(NewerFormatText(NewerFormat::ReadOnly))) << shown.join(u'|').toStdString();
    }
    SetMessageHandler(previous);
    EXPECT_EQ(test::FileDigest(newer.path()), before);
}

}  // namespace
}  // namespace divez
