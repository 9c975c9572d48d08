// The plan of a run: the one place that says which copies commit together,
// read by the checks before the run and by the run itself.
#include "install/run_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "install/target_checks.h"
#include "support/program.h"

namespace fs = std::filesystem;

namespace {

void set_slot(PackageHeader& header, int index, uint32_t size) {
    for (int b = 0; b < 4; ++b)
        header.bytes[index * 4 + b] = static_cast<unsigned char>(size >> (8 * b));
}

// Sizes, not files: the plan reads only the header's slots for new bytes.
const InstallFile ENTRIES[] = {
    {"a.dat", "/"},         {"b.dat", "/data/"}, {"c.dat", "/data/"},   {"README.TXT", "/"},
    {"pics.cfg", "/data/"}, {"d.dat", "/"},      {"e.dat", "/editor/"},
};
const InstallTable TABLE{ENTRIES, 7};
constexpr uint32_t MB = 1u << 20;

class RunPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(game / "data");
        fs::create_directories(game / "editor");
        std::ofstream(readme) << "the new readme";
        std::ofstream(game / "data" / "b.dat") << std::string(5000, 'o');
        const uint32_t sizes[] = {40 * MB, 30 * MB, 1, 0, 1, 5, 7};
        for (int i = 0; i < TABLE.count; ++i) set_slot(header, i, sizes[i]);
    }

    bool plan_from(int first) {
        return make_run_plan(plan, TABLE, first, game.string().c_str(), header,
                             readme.string().c_str());
    }

    testing_support::TempFolder root;
    fs::path game = root / "game";
    fs::path readme = root / "readme_eng.txt";
    PackageHeader header;
    RunPlan plan;
};

TEST_F(RunPlanTest, GroupsEndAtTheByteLimitAndAroundTheReadmeMove) {
    ASSERT_TRUE(plan_from(0));
    // 40 MB + 30 MB pass the 64 MB a group holds: the group ends with b.dat.
    // The readme waits for the copies before it and moves on its own.
    const int groups[] = {0, 0, 1, 2, 3, 3, 3};
    const PlanAction actions[] = {PlanAction::copy, PlanAction::copy, PlanAction::copy,
                                  PlanAction::move, PlanAction::copy, PlanAction::copy,
                                  PlanAction::copy};
    const bool ends[] = {false, true, true, true, false, false, true};
    for (int i = 0; i < TABLE.count; ++i) {
        SCOPED_TRACE(ENTRIES[i].file_name);
        EXPECT_EQ(plan.entries[i].group, groups[i]);
        EXPECT_EQ(plan.entries[i].action, actions[i]);
        EXPECT_EQ(plan.ends_group(i), ends[i]);
    }
    // Three folders on one file system; bytes in whole 4 KiB blocks.
    EXPECT_EQ(plan.folder_count, 3);
    EXPECT_EQ(plan.volume_count, 1);
    EXPECT_EQ(plan.entries[1].folder, plan.entries[2].folder);
    EXPECT_EQ(plan.entries[1].old_bytes, 8192u);
    EXPECT_EQ(plan.entries[1].new_bytes, 30u * MB);
    EXPECT_EQ(plan.entries[3].new_bytes, 4096u);  // the readme moved in
    EXPECT_EQ(plan.entries[5].old_bytes, 0u);     // missing
    EXPECT_TRUE(targets_can_be_written(plan));
}

TEST_F(RunPlanTest, FreeSpaceCountsTheOldFilesOfTwoGroupsHeldWhileTheNextAreCopied) {
    ASSERT_TRUE(plan_from(0));
    // a.dat and b.dat (group 0) replace 70 MB of old files. Those may still
    // be being freed until the commit of the second group of copies after
    // them (pics.cfg, d.dat, e.dat): the run needs them with c.dat, the
    // readme and those three at once, a block each.
    plan.entries[0].old_bytes = 40u * MB;
    plan.entries[1].old_bytes = 30u * MB;
    plan.volumes[0].free_bytes = 70u * MB + 5 * 4096;
    EXPECT_TRUE(targets_can_be_written(plan));
    plan.volumes[0].free_bytes = 70u * MB + 5 * 4096 - 1;
    EXPECT_FALSE(targets_can_be_written(plan));
}

TEST_F(RunPlanTest, ResumedRunIsPlannedFromItsEntryAndAThingInTheWayIsFoundOrPassedOver) {
    fs::create_directories(game / "data" /
                           "pics.cfg");  // a "pics.cfg" that cannot be written is passed over
    ASSERT_TRUE(plan_from(2));
    EXPECT_EQ(plan.first, 2);
    EXPECT_EQ(plan.entries[2].group, 0);
    EXPECT_TRUE(plan.ends_group(2));
    EXPECT_EQ(plan.entries[4].action, PlanAction::pass_over);
    EXPECT_TRUE(targets_can_be_written(plan));

    fs::create_directories(game / "d.dat");  // any other entry: the run is refused before it starts
    ASSERT_TRUE(plan_from(2));
    EXPECT_EQ(plan.entries[5].old_kind, platform::PathKind::folder);
    EXPECT_FALSE(targets_can_be_written(plan));

    fs::remove_all(game / "editor");  // a target folder that is gone cannot be planned
    EXPECT_FALSE(plan_from(2));
}

}  // namespace
