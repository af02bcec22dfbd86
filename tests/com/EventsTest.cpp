/*
 * Tests events raised by comtest::Counter to sinks connected with Advise. Arguments are converted
 * to their declared types, by-reference arguments pass from one sink to the next, and sinks may
 * unadvise, throw or drop the object during a raise. Property-change notices and sinks that see
 * names are covered too. The fixture holds one Counter, and TearDown releases it and checks the
 * live count against the baseline taken during construction. Recorder returns a sink that copies
 * each raise into a vector owned by the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestClasses.h"
#include "ole/Dispatch.h"
#include "ole/Events.h"

namespace {

using core::Variant;

struct Received {
    ole::DispId id;
    std::vector<Variant> args;
};

class EventsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        counter_.Reset();
        EXPECT_EQ(ole::LiveObjectCount(), baseline_) << "an object leaked";
    }
    ole::EventSink Recorder(std::vector<Received>& log) {
        // The log is captured by reference and must outlive every raise that reaches this sink,
        // and the arguments are copied because the span lasts only for the call.
        return [&log](ole::DispId id, std::span<Variant> args) {
            log.push_back({id, std::vector<Variant>(args.begin(), args.end())});
        };
    }
    std::size_t baseline_ = ole::LiveObjectCount();
    core::RefPtr<comtest::Counter> counter_ = core::MakeRef<comtest::Counter>();
};

TEST_F(EventsTest, SinksReceiveDispatchIdsAndArgumentsOfTheDeclaredTypes) {
    std::vector<Received> log;
    const std::uint32_t cookie = counter_->Advise(Recorder(log));
    EXPECT_NE(cookie, 0u);

    // Raises MouseDown, whose declared types are Integer, Integer, Single and Single.
    ASSERT_FALSE(counter_->Press(2, 4, 10.75, -3.0));
    ASSERT_FALSE(counter_->Click());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].id, 3);  // MouseDown
    ASSERT_EQ(log[0].args.size(), 4u);
    // Raised as Long but delivered as Integer, the declared type.
    EXPECT_EQ(log[0].args[0], Variant(std::int16_t{2}));  // raised as Long, declared Integer
    EXPECT_EQ(log[0].args[1], Variant(std::int16_t{4}));
    EXPECT_EQ(log[0].args[2], Variant(10.75f));
    EXPECT_EQ(log[0].args[3], Variant(-3.0f));
    // Click arrives with id -600 and no arguments.
    EXPECT_EQ(log[1].id, -600);
    EXPECT_TRUE(log[1].args.empty());

    // An argument that does not fit its declared type: nothing is raised.
    const core::Error overflow = counter_->Press(70000, 0, 0, 0);
    EXPECT_EQ(overflow.Number(), core::kErrOverflow);
    EXPECT_EQ(log.size(), 2u);

    EXPECT_FALSE(counter_->Unadvise(cookie));
    // A cookie that is already disconnected gives kErrInvalidProcedureCall.
    EXPECT_EQ(counter_->Unadvise(cookie).Number(), core::kErrInvalidProcedureCall);
    ASSERT_FALSE(counter_->Click());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventsTest, ByReferenceArgumentsComeBackAndByValueOnesDoNot) {
    // The first sink cancels changes to 13 and scribbles on the by-value argument; the second
    // sees the cancel already set and the by-value argument as raised.
    std::vector<Received> second;
    // Id 1 is BeforeChange, with NewValue then Cancel.
    counter_->Advise([](ole::DispId id, std::span<Variant> args) {
        if (id != 1) return;
        // Setting Cancel writes through the by-reference argument, so later sinks and the raiser
        // see it.
        if (*args[0].ToInt32() == 13) args[1] = true;
        // NewValue is by value, so this write does not reach the second sink.
        args[0] = 999;
    });
    counter_->Advise(Recorder(second));

    ASSERT_FALSE(counter_->QueryAs<ole::Dispatch>()->Let("Count", 13));
    // The cancelled change left Count at its initial 0.
    EXPECT_EQ(counter_->Count(), 0);  // cancelled
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].args[0], Variant(13));
    EXPECT_EQ(second[0].args[1], Variant(true));

    ASSERT_FALSE(counter_->QueryAs<ole::Dispatch>()->Let("Count", 5));
    EXPECT_EQ(counter_->Count(), 5);
    // Three entries: BeforeChange for 13, then BeforeChange and Changed for 5.
    ASSERT_EQ(second.size(), 3u);  // BeforeChange, then Changed
    EXPECT_EQ(second[1].args[1], Variant(false));
    // Changed has id 2 and carries only the new value.
    EXPECT_EQ(second[2].id, 2);
    EXPECT_EQ(second[2].args[0], Variant(5));
}

TEST_F(EventsTest, SinksMayDisconnectThrowOrDropTheObjectWhileTheEventRuns) {
    std::vector<int> order;
    std::uint32_t second = 0;
    counter_->Advise([&](ole::DispId, std::span<Variant>) {
        order.push_back(1);
        // The second sink comes later in the same raise, yet it is skipped.
        counter_->Unadvise(second);  // the second sink is no longer called
    });
    second = counter_->Advise([&](ole::DispId, std::span<Variant>) { order.push_back(2); });
    counter_->Advise([&](ole::DispId, std::span<Variant>) {
        order.push_back(3);
        // The throw is swallowed, and the raise goes on to the fourth sink.
        throw 42;  // ignored, as errors in event handlers are
    });
    counter_->Advise([&](ole::DispId, std::span<Variant>) {
        order.push_back(4);
        counter_.Reset();  // the container lets go of the control inside its own event
    });
    // Taken beforehand because counter_ is reset inside the raise.
    comtest::Counter* raw = counter_.Get();
    // Click reports no error despite the sink that threw.
    EXPECT_FALSE(raw->Click());
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
    EXPECT_FALSE(counter_);
    // The object was kept alive until the raise returned and is gone now (TearDown checks).
}

// Property-change notices come with the member's dispatch id and its declared name.
TEST_F(EventsTest, ContainersHearOfPropertyChangesUnderTheMembersOwnName) {
    std::vector<std::pair<ole::DispId, std::string>> changes;
    const auto cookie = counter_->AdvisePropertyChanged([&](ole::DispId id, std::string_view name) {
        changes.emplace_back(id, std::string(name));
    });
    counter_->SetCaption("x");
    counter_->SetCount(4);
    ASSERT_EQ(changes.size(), 2u);
    // Caption is the default member, so it has id 0.
    EXPECT_EQ(changes[0], std::make_pair(ole::DispId{0}, std::string("Caption")));
    EXPECT_EQ(changes[1], std::make_pair(ole::DispId{1}, std::string("Count")));
    // The property-change connection counts among the object's connections, and Unadvise takes its
    // cookie too.
    EXPECT_EQ(counter_->ConnectionCount(), 1u);
    EXPECT_FALSE(counter_->Unadvise(cookie));
    EXPECT_EQ(counter_->ConnectionCount(), 0u);
}

TEST_F(EventsTest, ASinkByNameSeesEventNamesAndParameters) {
    std::vector<std::string> seen;
    counter_->Advise(ole::SinkByName(
        *counter_->GetTypeInfo(), [&](const ole::MemberInfo& event, std::span<Variant> args) {
            std::string line = event.name;
            for (std::size_t i = 0; i < args.size(); ++i)
                line += " " + event.params[i].name + "=" + *args[i].ToString();
            seen.push_back(line);
        }));
    // A SetCount call raises BeforeChange and then Changed.
    counter_->SetCount(2);
    counter_->Press(1, 0, 0.5, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"BeforeChange NewValue=2 Cancel=False",
                                              "Changed NewValue=2",
                                              "MouseDown Button=1 Shift=0 x=0.5 y=2"}));
}

}  // namespace
