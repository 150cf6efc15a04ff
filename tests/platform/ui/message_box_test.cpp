/*
 * Checks the message-box layer in its modes without a display. With no QApplication a box is
 * written to stderr, and confirm returns the default answer it was given. While a MessageRecorder
 * lives, it records each box and answers from its queue. Windows-style flag words are turned into
 * buttons, an icon and a numeric result. The Windows-1252 conversions of text_codec are checked as
 * well. Each stderr test first asserts that no application exists, because only then do boxes go
 * to stderr.
 */
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/text_codec.h"

namespace ui = platform::ui;

TEST(MessageBox, WithoutApplicationTakesTheDefaultAnswer) {
  // The stderr path is taken only with no application instance, so the test stops here if
  // something has already created one.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  testing::internal::CaptureStderr();
  // A default of Yes makes confirm return true and a default of No makes it false; both texts must
  // still reach stderr.
  EXPECT_TRUE(ui::confirm("Exportar?", "Confirmação", ui::Answer::Yes));
  EXPECT_FALSE(ui::confirm("Apagar?", "Confirmação", ui::Answer::No));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Exportar?"), std::string::npos);
  EXPECT_NE(err.find("Apagar?"), std::string::npos);
}

// Without a display a box is one line of stderr, whatever line breaks its text has.
TEST(MessageBox, OnStderrABoxIsOneLine) {
  struct Case {
    std::string text;
    std::string line;
  };
  // Each of \r, \n and \r\n counts as a break, and a run of breaks becomes one "; " separator.
  // After a colon the run becomes a single space instead, so "decisao:\r\rInserida" gives
  // "decisao: Inserida". Breaks at either end vanish, so "\r\nprimeira\r\n\r\nsegunda" gives
  // "primeira; segunda".
  const Case cases[] = {
      {"Ha algum erro na decisao:\r\rInserida no meio\r\rError in unit 'U' on line 1 : Type mismatch",
       "Ha algum erro na decisao: Inserida no meio; Error in unit 'U' on line 1 : Type mismatch"},
      {"Dynamic SQL Error\nSQL error code = -204\nTable unknown\n",
       "Dynamic SQL Error; SQL error code = -204; Table unknown"},
      {"\r\nprimeira\r\n\r\nsegunda", "primeira; segunda"},
      {"uma linha", "uma linha"},
  };
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    ui::showOnStderr({.caption = "Aviso", .text = c.text});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Aviso] " + c.line + "\n") << c.text;
  }
}

TEST(MessageBox, RecorderAnswersFromItsQueueThenWithDefaults) {
  ui::MessageRecorder recorder;
  // Only one answer is queued. The first confirm takes No; the second finds the queue empty and
  // gets confirm's default, which the EXPECT_TRUE below shows to be Yes.
  recorder.queueAnswer(ui::Answer::No);
  EXPECT_FALSE(ui::confirm("primeira"));
  EXPECT_TRUE(ui::confirm("segunda"));
  ui::showError("falhou");
  // showError is recorded like any other box, with the Error icon, so there are three boxes in
  // all.
  ASSERT_EQ(recorder.boxes().size(), 3u);
  EXPECT_EQ(recorder.boxes()[2].text, "falhou");
  EXPECT_EQ(recorder.boxes()[2].icon, ui::Icon::Error);
}

TEST(MessageBox, WindowsStyleFlagsMapToButtonsIconsAndResults) {
  struct Case {
    std::uint32_t style;
    ui::Buttons buttons;
    ui::Icon icon;
    int resultWithDefault;
  };
  const Case cases[] = {
      {0x00000, ui::Buttons::Ok, ui::Icon::None, 1},
      {0x02010, ui::Buttons::Ok, ui::Icon::Error, 1},
      {0x42040, ui::Buttons::Ok, ui::Icon::Information, 1},
      {0x00024, ui::Buttons::YesNo, ui::Icon::Question, 6},
      {0x00124, ui::Buttons::YesNo, ui::Icon::Question, 7},
      {0x00031, ui::Buttons::OkCancel, ui::Icon::Warning, 1},
      {0x00103, ui::Buttons::YesNoCancel, ui::Icon::None, 7},
  };
  for (const Case& c : cases) {
    ui::MessageRecorder recorder;
    // A fresh recorder each time gives the default result. The two YesNo rows differ only in bit
    // 0x100, and that alone moves resultWithDefault from 6 to 7.
    EXPECT_EQ(ui::showWithStyle("t", "m", c.style), c.resultWithDefault) << std::hex << c.style;
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].buttons, c.buttons) << std::hex << c.style;
    EXPECT_EQ(recorder.boxes()[0].icon, c.icon) << std::hex << c.style;
  }
}

TEST(TextCodec, Windows1252RoundTripsEveryByte) {
  std::string all;
  // The loop starts at 1, so byte 0 is never in the string that must survive the round trip.
  for (int c = 1; c < 256; ++c) {
    // Five code points are undefined in Windows-1252 and cannot come back from Unicode.
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) continue;
    all.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(ui::toWindows1252(ui::fromWindows1252(all)), all);
  EXPECT_EQ(ui::fromWindows1252("a\xe7\xe3o"), QString::fromUtf8("ação"));
  EXPECT_EQ(ui::fromWindows1252("\x80"), QString::fromUtf8("€"));
}
