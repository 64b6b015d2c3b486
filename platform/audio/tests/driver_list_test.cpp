// The driver list and the backends registered with it: the host opens only
// a listed name whose backend is registered, and knows no backend of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/driver.h"
#include "platform/audio/driver_list.h"
#include "platform/audio/host.h"
#include "platform/sys/temp_dir.h"

namespace {

using namespace audio;

struct FakeLog {
    int alive = 0;
    int exits = 0;
    std::string made_for;
};
// Global because the factories are plain functions and the driver they make passes to the host;
// SetUp() starts it afresh for each test.
FakeLog g_log;

// Answers ok to every query and does nothing, so a failing test points at the loading.
// Construction and destruction move alive up and down, which shows a driver left over.
class FakeDriver final : public Driver {
  public:
    FakeDriver() { ++g_log.alive; }
    ~FakeDriver() override { --g_log.alive; }
    Result init(DriverInfo&) override { return Result::ok; }
    void exit() override { ++g_log.exits; }
    Result get_channels(int&, int&) override { return Result::ok; }
    Result get_buffer_size(int&, int&, int&, int&) override { return Result::ok; }
    Result can_sample_rate(double) override { return Result::ok; }
    Result get_sample_rate(double&) override { return Result::ok; }
    Result set_sample_rate(double) override { return Result::ok; }
    Result output_ready() override { return Result::ok; }
    Result create_buffers(BufferInfo*, int, int, const Callbacks&) override { return Result::ok; }
    void dispose_buffers() override {}
    Result get_channel_info(ChannelInfo&) override { return Result::ok; }
    Result get_latencies(int&, int&) override { return Result::ok; }
    Result get_sample_position(std::int64_t&, std::int64_t&) override { return Result::ok; }
    Result start() override { return Result::ok; }
    void stop() override {}
    Result control_panel() override { return Result::ok; }
};

std::unique_ptr<Driver> make_fake(std::string_view name) {
    // The name received is the listed one, not the backend key it is registered under.
    g_log.made_for = name;
    return std::make_unique<FakeDriver>();
}

// A registered factory that yields no driver must count as a failed load.
std::unique_ptr<Driver> make_nothing(std::string_view) {
    return nullptr;
}

// Gives each test a station folder of its own, a driver list in it and one registered backend. A
// test loads by name and then asks loaded() whether the host holds a driver.
class Backends : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log = {};
        dir_.make_station();
        std::ofstream(dir_ / kDriverListFile) << "Fake Driver = fake\n"
                                              << "Unregistered Driver = nothing\n"
                                              << kInstrumentDriverName << " = sim\n";
        register_backend("fake", make_fake);
    }
    void TearDown() override {
        // The host can hold a driver past the end of a test, so it is removed first; alive then
        // has to be 0.
        remove_current_driver();
        EXPECT_EQ(g_log.alive, 0);
    }
    bool loaded() {
        DriverInfo info;
        // init() serves as the probe, so asking also initialises a loaded driver.
        return init(&info) != Result::not_present;
    }
    sys::TempDir dir_;
};

TEST(DriverList, ReadsNamesWithBlanksCommentsAndCrLf) {
    auto list = parse_driver_list(
        "# drivers\r\n"
        "  miniDSP ASIO Driver =  sim \r\n"
        "\r\n"
        "no separator here\n"
        "= nameless\n"
        "Other = \n"
        "Second Driver=other\n");
    // Five of the seven lines are dropped: the comment, the blank one, and those without a
    // separator, a name or a backend.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "miniDSP ASIO Driver");
    EXPECT_EQ(list[0].backend, "sim");
    EXPECT_EQ(list[1].name, "Second Driver");
    EXPECT_EQ(list[1].backend, "other");
}

// An editor's byte-order mark or lone CR line ends lose no driver.
TEST(DriverList, ReadsAFileAsAnyEditorSavesIt) {
    for (const char* text : {"\xEF\xBB\xBFminiDSP ASIO Driver = sim\r\nSecond = other\r\n",
                             "miniDSP ASIO Driver = sim\rSecond = other\r",
                             "miniDSP ASIO Driver = sim\nSecond = other"}) {
        // The last text also lacks a line end after its final entry.
        SCOPED_TRACE(text);
        std::vector<std::string> problems;
        auto list = parse_driver_list(text, &problems);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].name, "miniDSP ASIO Driver");
        EXPECT_EQ(list[0].backend, "sim");
        EXPECT_EQ(list[1].backend, "other");
        EXPECT_TRUE(problems.empty());
    }
}

TEST_F(Backends, OnlyAListedNameWithARegisteredBackendLoads) {
    EXPECT_TRUE(load_driver("Fake Driver"));
    EXPECT_EQ(g_log.made_for, "Fake Driver");
    EXPECT_TRUE(loaded());
    // Blanks around the name are ignored, but case counts: "fake driver" below must fail.
    EXPECT_TRUE(load_driver(" Fake Driver "));

    // A failed load leaves no driver behind, the one before it included.
    for (const char* name : {"fake driver", "Unregistered Driver", kInstrumentDriverName,
                             static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(load_driver(name)) << (name ? name : "null");
        EXPECT_FALSE(loaded());
        EXPECT_EQ(g_log.alive, 0);
    }

    // The list is read at each load: with the file gone, a name that loaded before is refused
    // though its backend is still registered.
    std::filesystem::remove(dir_ / kDriverListFile);
    EXPECT_FALSE(load_driver("Fake Driver"));
}

TEST_F(Backends, LoadingAgainExitsAndReplacesTheLoadedDriver) {
    ASSERT_TRUE(load_driver("Fake Driver"));
    DriverInfo info;
    ASSERT_EQ(init(&info), Result::ok);
    ASSERT_TRUE(load_driver("Fake Driver"));
    // Exactly one exit() and one live instance: the first driver was shut down and destroyed, and
    // the second took its place.
    EXPECT_EQ(g_log.exits, 1);
    EXPECT_EQ(g_log.alive, 1);
}

TEST_F(Backends, RegisteringAKeyAgainReplacesItsFactory) {
    register_backend("fake", make_nothing);
    EXPECT_FALSE(load_driver("Fake Driver"));
    EXPECT_FALSE(loaded());
    register_backend("fake", make_fake);
    EXPECT_TRUE(load_driver("Fake Driver"));
}

}  // namespace
