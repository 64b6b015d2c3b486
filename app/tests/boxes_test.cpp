#include <gtest/gtest.h>

#include "app/boxes.h"
#include "app/testing/box_script.h"

namespace {

TEST(Boxes, EntryPointsCaptionAndAnswer) {
    BoxScript script;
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

TEST(Boxes, UnexpectedBoxIsCountedAndAnsweredNo) {
    BoxScript script;
    EXPECT_EQ(ask_yes_no("?", "c"), 1);
    EXPECT_EQ(script.unexpected(), 1);
    EXPECT_FALSE(script.done());
}

}  // namespace
