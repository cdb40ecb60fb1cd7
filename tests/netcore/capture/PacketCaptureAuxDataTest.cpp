// The VLAN tag from packet auxiliary data. The control data is laid out with the system's own
// control-message macros and auxiliary-data record, so the test also pins the offsets the reader
// assumes against what a packet socket hands over.
#include "NetCore/capture/PacketCapture.h"

#include <gtest/gtest.h>

#include <linux/if_packet.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

static_assert(PacketCapture::solPacket == SOL_PACKET);
static_assert(PacketCapture::packetAuxdata == PACKET_AUXDATA);
static_assert(sizeof(cmsghdr) == 16, "the reader assumes the 64-bit control message layout");

struct Message {
    int level;
    int type;
    Bytes data;
};

// Control data as recvmsg() fills it, built with CMSG_SPACE/CMSG_NXTHDR.
Bytes controlData(const std::vector<Message>& messages) {
    std::size_t space = 0;
    for (const auto& m : messages) space += CMSG_SPACE(m.data.size());
    Bytes buffer(space, 0);
    msghdr msg{};
    msg.msg_control = buffer.data();
    msg.msg_controllen = buffer.size();
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    for (const auto& m : messages) {
        c->cmsg_level = m.level;
        c->cmsg_type = m.type;
        c->cmsg_len = CMSG_LEN(m.data.size());
        std::memcpy(CMSG_DATA(c), m.data.data(), m.data.size());
        c = CMSG_NXTHDR(&msg, c);
    }
    return buffer;
}

Message auxdata(std::uint32_t status, std::uint16_t tci, std::uint16_t tpid) {
    tpacket_auxdata aux{};
    aux.tp_status = status;
    aux.tp_len = 64;
    aux.tp_snaplen = 64;
    aux.tp_vlan_tci = tci;
    aux.tp_vlan_tpid = tpid;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&aux);
    return {SOL_PACKET, PACKET_AUXDATA, Bytes(p, p + sizeof aux)};
}

Message timestamp() {
    timeval tv{1718013600, 250000};
    const auto* p = reinterpret_cast<const std::uint8_t*>(&tv);
    return {SOL_SOCKET, SO_TIMESTAMP, Bytes(p, p + sizeof tv)};
}

std::optional<PacketCapture::VlanTag> read(const Bytes& control) {
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[control.size() + 1]);
    std::copy(control.begin(), control.end(), copy.get());
    return PacketCapture::vlanFromAux(std::span<const std::uint8_t>(copy.get(), control.size()));
}

using Tag = PacketCapture::VlanTag;

TEST(PacketCaptureVlanFromAux, ReadsTheTagOfAuxiliaryData) {
    const std::uint32_t valid = TP_STATUS_VLAN_VALID;
    const std::uint32_t tpidValid = TP_STATUS_VLAN_TPID_VALID;
    ASSERT_EQ(valid, 0x10u);
    ASSERT_EQ(tpidValid, 0x40u);

    struct Case {
        std::string name;
        std::vector<Message> messages;
        std::optional<Tag> expected;
    };
    Message otherLevel = auxdata(valid, 20, 0);
    otherLevel.level = SOL_SOCKET;
    Message otherType = auxdata(valid, 20, 0);
    otherType.type = PACKET_ORIGDEV;
    const std::vector<Case> cases{
        {"802.1ad with identifier", {auxdata(valid | tpidValid, 0x2014, 0x88A8)}, Tag{0x88A8, 0x2014}},
        {"identifier 0", {auxdata(valid | tpidValid, 20, 0)}, Tag{0x8100, 20}},
        {"identifier not marked valid", {auxdata(valid, 20, 0x88A8)}, Tag{0x8100, 20}},
        {"tag valid with vlan 0 (priority tag)", {auxdata(valid, 0, 0)}, Tag{0x8100, 0}},
        {"tag control without valid bit", {auxdata(0, 0x0014, 0)}, Tag{0x8100, 0x0014}},
        {"untagged", {auxdata(TP_STATUS_USER, 0, 0)}, std::nullopt},
        {"behind a foreign message", {timestamp(), auxdata(valid, 30, 0)}, Tag{0x8100, 30}},
        {"first of two", {auxdata(valid, 30, 0), auxdata(valid, 40, 0)}, Tag{0x8100, 30}},
        {"other level", {otherLevel}, std::nullopt},
        {"other type", {otherType}, std::nullopt},
        {"foreign message only", {timestamp()}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(controlData(c.messages)), c.expected);
    }
}

TEST(PacketCaptureVlanFromAux, MalformedControlDataGivesNothing) {
    const Bytes whole = controlData({auxdata(TP_STATUS_VLAN_VALID, 20, 0)});
    ASSERT_EQ(read(whole), (Tag{0x8100, 20}));

    // Cut anywhere before its 36 bytes: a truncated auxiliary message is skipped, not read.
    for (std::size_t n = 0; n < 36; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read(Bytes(whole.begin(), whole.begin() + n)), std::nullopt);
    }

    const auto withLength = [](Bytes b, std::uint64_t length) {
        std::memcpy(b.data(), &length, sizeof length);
        return b;
    };
    EXPECT_EQ(read(withLength(whole, 0)), std::nullopt);
    EXPECT_EQ(read(withLength(whole, 15)), std::nullopt);

    // A foreign message whose length runs past the end hides nothing behind it, and no length
    // wraps the walk around.
    const Bytes foreign = controlData({timestamp(), auxdata(TP_STATUS_VLAN_VALID, 20, 0)});
    ASSERT_EQ(read(foreign), (Tag{0x8100, 20}));
    for (std::uint64_t length : {std::uint64_t{foreign.size() + 8}, std::uint64_t{foreign.size()},
                                 ~std::uint64_t{0}, ~std::uint64_t{0} - 3, std::uint64_t{1} << 63}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(read(withLength(foreign, length)), std::nullopt);
    }

    // A foreign message of odd length is skipped by its length rounded up to 8 bytes.
    Bytes odd = controlData({timestamp(), auxdata(TP_STATUS_VLAN_VALID, 20, 0)});
    const std::uint64_t oddLength = 16 + 9;  // rounds up to 32, the space CMSG_SPACE gave it
    std::memcpy(odd.data(), &oddLength, sizeof oddLength);
    EXPECT_EQ(read(odd), (Tag{0x8100, 20}));
}

}  // namespace
}  // namespace qv
