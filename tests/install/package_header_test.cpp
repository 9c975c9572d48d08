// The package's size header: where each image lies and what the slots
// announce, with a readme entry (a slot, no image) and a negative slot.
#include "install/package_header.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The readme sits at index 1, between real images, so counting its slot by mistake would shift the
// offsets of both entries behind it.
const InstallFile ENTRIES[] = {
    {"a.dat", "/"}, {"readme.txt", "/"}, {"b.dat", "/data/"}, {"c.dat", "/editor/"}};
const InstallTable TABLE{ENTRIES, 4};

PackageHeader header_of(std::initializer_list<int32_t> slots) {
    PackageHeader header;
    int index = 0;
    // A negative slot goes in as its two's complement bits: -2 becomes 0xFFFFFFFE, stored low byte
    // first as FE FF FF FF.
    for (const int32_t slot : slots) header.set_slot(index++, static_cast<uint32_t>(slot));
    return header;
}

TEST(PackageHeader, SlotsAreSignedLittleEndianFourBytesAnEntry) {
    const PackageHeader header = header_of({0x01020304, -2});
    EXPECT_EQ(header.bytes[0], 0x04);
    EXPECT_EQ(header.bytes[3], 0x01);
    EXPECT_EQ(header.bytes[4], 0xFE);
    EXPECT_EQ(header.slot(0), 0x01020304);
    EXPECT_EQ(header.slot(1), -2);
    // Four bytes an entry: 4 entries give 16, the 46 shipped ones 184.
    EXPECT_EQ(PackageHeader::size(TABLE), 16u);
    EXPECT_EQ(PackageHeader::size(shipped_install_table()), 184u);
}

TEST(PackageHeader, ImagesLieBehindTheHeaderAndTheReadmeBringsNone) {
    // The readme's slot counts for nothing, whatever it holds.
    const PackageHeader header = header_of({100, 999, 20, 5});
    // Offsets count from the start of the package: 16 for the header, 16 + 100 = 116, then 116 +
    // 20 = 136.
    EXPECT_EQ(header.image_offset(TABLE, 0), 16);
    EXPECT_EQ(header.image_offset(TABLE, 2), 116);
    EXPECT_EQ(header.image_offset(TABLE, 3), 136);
    EXPECT_EQ(header.image_length(TABLE, 1), 0);
    // The second argument is how many leading entries to sum: 100 + 20 = 120, and 125 with the
    // last. The header's 16 bytes make that 141.
    EXPECT_EQ(header.images_length(TABLE, 3), 120);
    EXPECT_EQ(header.images_length(TABLE, 4), 125);
    EXPECT_EQ(header.announced_size(TABLE), 141);
    EXPECT_TRUE(header.complete(TABLE, 141));
    EXPECT_FALSE(header.complete(TABLE, 140));
}

TEST(PackageHeader, NegativeSlotMovesTheLaterImagesBackAndNeverMakesAWholePackage) {
    const PackageHeader header = header_of({100, 0, -30, 5});
    // The offset takes the slot as signed, 16 + 100 - 30 = 86, while the lengths count it as zero,
    // 100 + 5 = 105.
    EXPECT_EQ(header.image_offset(TABLE, 3), 86);
    EXPECT_EQ(header.image_length(TABLE, 2), 0);
    EXPECT_EQ(header.images_length(TABLE, 4), 105);
    EXPECT_FALSE(header.complete(TABLE, 1000));
}

}  // namespace
