// Text from elsewhere in a line edit limited to a number of characters.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "platform/PastedTextFilter.h"

namespace {

// A letter and its combining accent, pasted or committed by an input
// method, take one place of the limit: nothing of them is cut off.
TEST(LimitedLineEdit, ALetterAndItsCombiningAccentTakeOnePlace) {
  QLineEdit edit;
  SetLineEditLimit(&edit, 4);
  edit.show();
  edit.setFocus();
  QGuiApplication::clipboard()->setText(QStringLiteral("Cafe\u0301s"));
  QTest::keySequence(&edit, QKeySequence::Paste);
  EXPECT_EQ(edit.text(), QStringLiteral("Caf\u00E9"));

  edit.setText(QStringLiteral("Caf"));
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("e\u0301"));
  QCoreApplication::sendEvent(&edit, &commit);
  EXPECT_EQ(edit.text(), QStringLiteral("Caf\u00E9"));
}

}  // namespace
