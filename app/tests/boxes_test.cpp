/*
 * Exercises the message-box functions through BoxScript, which holds answers queued in advance and
 * records the boxes shown. Answers are used up in the order queued, so a test sets them up before
 * it calls anything that asks. The calls then return what the answer means, and the test reads
 * caption, text and kind back from shown(). HeldErrorBoxes nests inside a script and delays what
 * reaches it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/testing/box_script.h"

namespace {

TEST(Boxes, EntryPointsCaptionAndAnswer) {
    BoxScript script;
    // Cancel goes to the error box, Yes makes the first question return 0, No makes the second
    // return 1, and Ok closes the warning.
    script.answer(BoxAnswer::Cancel)
        .answer(BoxAnswer::Yes)
        .answer(BoxAnswer::No)
        .answer(BoxAnswer::Ok);
    show_error("-run 1, ERROR");
    EXPECT_EQ(ask_yes_no("Delete?", "Question"), 0);
    EXPECT_EQ(ask_yes_no_parent("Delete?", "Question", nullptr), 1);
    show_warning(nullptr, "LOG files are > 10 MB");
    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[0].caption, "Error");
    EXPECT_EQ(script.shown()[0].text, "-run 1, ERROR");
    EXPECT_EQ(script.shown()[1].caption, "Question");
    EXPECT_EQ(script.shown()[3].caption, "Warning");
    EXPECT_TRUE(script.done());
}

TEST(Boxes, FatalErrorEndsOnlyThroughOk) {
    {
        // The inner scope ends this script before the next one starts, so the exit code of -1
        // belongs to the Cancel answer alone.
        BoxScript script;
        script.answer(BoxAnswer::Cancel);
        show_fatal_error("-mfil 2, ERROR in open *.DBF files !!!");
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    }
    BoxScript script;
    script.answer(BoxAnswer::Ok);
    show_fatal_error("x");
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
    EXPECT_EQ(script.shown()[0].kind, BoxKind::FatalError);
}

// A hold keeps the error boxes only: questions and warnings are still asked.
// What it kept and nobody took is shown when it ends, in one box, and an
// inner hold hands that on to the one around it.
TEST(Boxes, AHoldKeepsErrorBoxesForOneBoxOfItsOwn) {
    BoxScript script;
    script.answer(BoxAnswer::Yes);
    {
        HeldErrorBoxes outer;
        {
            HeldErrorBoxes held;
            show_error("Type A was not copied: it is as it was before.\nThe program goes on.");
            EXPECT_EQ(ask_yes_no("Overwrite?", "Question"), 0);
            show_warning(nullptr, "kept read-only");
            show_error("C:\\LOG\\V7SETUP.DBF cannot be opened");
            const std::vector<std::string> said = held.take();
            ASSERT_EQ(said.size(), 2u);
            // The closing line of the first message moves to the end, after the second error and
            // the added sentence.
            EXPECT_EQ(stopped_at_failure(said, "Types B and C were not copied either."),
                      "Type A was not copied: it is as it was before.\nC:\\LOG\\V7SETUP.DBF "
                      "cannot be opened\nTypes B and C were not copied either.\nThe program goes "
                      "on.");
            // Written after take(), so these two pass to outer when held ends; the count of shown
            // boxes stays at 2 until outer ends too.
            show_error("left over");
            show_error("and again");
        }
        EXPECT_TRUE(outer.any());
        ASSERT_EQ(script.shown().size(), 2u);
    }
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[0].kind, BoxKind::YesNo);
    EXPECT_EQ(script.shown()[1].kind, BoxKind::Warning);
    EXPECT_EQ(script.shown()[2].kind, BoxKind::Error);
    EXPECT_EQ(script.shown()[2].text, "left over\nand again");
}

TEST(Boxes, UnexpectedBoxIsCountedAndAnsweredNo) {
    BoxScript script;
    // Nothing is queued, so the question gets No, which is 1.
    EXPECT_EQ(ask_yes_no("?", "c"), 1);
    EXPECT_EQ(script.unexpected(), 1);
    EXPECT_FALSE(script.done());
}

}  // namespace
