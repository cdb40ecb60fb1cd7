#include "Quorvantis/ui/shell/NotBuiltPage.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(NotBuiltPage, ShowsGermanTextWithUmlautsUnchanged) {
    qv::NotBuiltPage page(QStringLiteral("Energieübersicht"));
    page.resize(400, 200);
    page.show();
    const auto* label = page.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text().toStdString(),
              "„Energieübersicht“ ist in dieser Version noch nicht verfügbar.");
    // The text must render with a real width: a broken encoding or missing font would not.
    EXPECT_GT(label->fontMetrics().horizontalAdvance(label->text()), 100);
}
