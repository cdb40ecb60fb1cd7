// The two built-in switch models: a 16-port lighting-network switch at front of house and a
// 24 + 2 port PoE switch for video and the access points.
#include "NetCore/simulators/snmp/SwitchSimulator.h"

namespace qv {

namespace {

using MAC = std::array<std::uint8_t, 6>;

MAC maHostMAC(std::uint8_t last) { return {0xE4, 0x4F, 0x29, 0x51, 0x4D, last}; }

SwitchSimulator::Neighbor neighbor(std::string systemName, std::string portID, std::string description, MAC mac,
                                   std::string managementIP) {
    SwitchSimulator::Neighbor n;
    n.systemName = std::move(systemName);
    n.portID = std::move(portID);
    n.systemDescription = std::move(description);
    n.chassisMAC = mac;
    n.managementIP = std::move(managementIP);
    return n;
}

SwitchSimulator::Port port(std::string name, std::string alias, int speed, double in, double out, double multicast,
                           std::optional<double> poe, int pvid, std::vector<int> tagged = {}) {
    SwitchSimulator::Port p;
    p.name = std::move(name);
    p.alias = std::move(alias);
    p.speedMbit = speed;
    p.inMbit = in;
    p.outMbit = out;
    p.multicastPerSecond = multicast;
    p.poeWatts = poe;
    p.pvid = pvid;
    p.tagged = std::move(tagged);
    return p;
}

SwitchSimulator::Port unused(std::string name) { return port(std::move(name), "", 0, 0, 0, 0, std::nullopt, 1); }

SwitchSimulator::Model makeGigaCore() {
    SwitchSimulator::Model m;
    m.ip = "127.0.0.20";
    m.name = "SIM GigaCore FOH";
    m.templateID = "luminex-gigacore";
    m.port = 1162;
    m.linkDownPort = 4;
    m.flappingPort = 8;
    m.crcPort = 6;
    m.speedDropPort = 1;
    m.uplinkPort = 0;
    m.stpPort = 14;
    m.sysDescr = "Luminex GigaCore 16Xt, Firmware 2.9.1 (Simulator)";
    m.sysObjectID = "1.3.6.1.4.1.4413.2.10";
    m.vendor = "Luminex";
    m.modelName = "GigaCore 16Xt";
    m.serial = "LX16XT-SIM-0020";
    m.software = "2.9.1";
    m.baseMAC = {0x02, 0x4C, 0x58, 0x00, 0x20, 0x00};
    m.vlans = {{1, "Management"}, {10, "MA-Net"}, {20, "Art-Net"}, {30, "Dante"}, {40, "WLAN"}};
    m.poeBudgetW = 240;
    m.temperatures = {{"System", 41}, {"CPU", 52}};
    m.fans = {{"Lüfter 1", 5200}, {"Lüfter 2", 5350}};
    m.powerSupplies = {"Netzteil 1", "Netzteil 2"};
    m.cpuPercent = 14;
    m.uptimeAtStart = 3 * 86400 + 4 * 3600 + 17 * 60;

    auto& p = m.ports;
    p.push_back(port("Port 1", "Uplink USW Video", 1000, 180, 240, 900, std::nullopt, 1, {10, 20, 30, 40}));
    p.back().neighbor = neighbor("SIM USW-Pro-24-PoE", "Port 1", "USW-Pro-24-PoE, 7.0.50 (Simulator)",
                                 {0x02, 0x55, 0x42, 0x00, 0x21, 0x00}, "127.0.0.21");
    p.back().learnedMACs = {{0x02, 0x43, 0x41, 0x4D, 0x00, 0x01},
                            {0x02, 0x56, 0x49, 0x44, 0x00, 0x01},
                            {0x02, 0x56, 0x49, 0x44, 0x00, 0x02}};
    p.push_back(port("Port 2", "grandMA3 FOH", 1000, 4, 12, 350, std::nullopt, 10));
    p.back().neighbor = neighbor("SIM full-size FOH", "eth0", "MA Lighting grandMA3 full-size, Linux (Simulator)",
                                 maHostMAC(115), "127.0.0.115");
    p.push_back(port("Port 3", "grandMA2 Main", 1000, 3, 8, 350, std::nullopt, 10));
    p.back().neighbor = neighbor("SIM MA2 Main", "eth0", "MA Lighting grandMA2 full-size, Linux 2.6 (Simulator)",
                                 maHostMAC(105), "127.0.0.105");
    p.push_back(port("Port 4", "grandMA2 NPU", 1000, 2, 6, 350, std::nullopt, 10));
    p.back().neighbor = neighbor("SIM MA2 NPU", "eth0", "MA Lighting grandMA2 NPU, Linux 2.6 (Simulator)",
                                 maHostMAC(106), "127.0.0.106");
    p.push_back(port("Port 5", "LumiNode Bühne links", 1000, 0.3, 6.5, 180, 12.5, 20, {10}));
    p.back().neighbor = neighbor("SIM Node", "eth0", "Luminex LumiNode 4 – Firmware 2.6.0 (Simulator)",
                                 {0x02, 0x51, 0x4D, 0x00, 0x00, 0x50}, "127.0.0.50");
    p.push_back(port("Port 6", "Art-Net Node Truss 1", 100, 0.2, 4.2, 180, 6.8, 20));
    p.back().learnedMACs = {{0x02, 0x41, 0x52, 0x54, 0x00, 0x06}};
    p.push_back(port("Port 7", "Dante Stagebox", 1000, 24, 18, 120, 9.1, 30));
    p.back().learnedMACs = {{0x02, 0x44, 0x41, 0x4E, 0x00, 0x07}};
    p.push_back(port("Port 8", "Dante Mischpult", 1000, 18, 24, 120, std::nullopt, 30));
    p.back().learnedMACs = {{0x02, 0x44, 0x41, 0x4E, 0x00, 0x08}};
    p.push_back(port("Port 9", "Art-Net Node Truss 2", 100, 0.2, 4.0, 180, 7.2, 20));
    p.back().learnedMACs = {{0x02, 0x41, 0x52, 0x54, 0x00, 0x09}};
    p.push_back(unused("Port 10"));
    p.push_back(port("Port 11", "WLAN AP Bühne", 1000, 22, 35, 60, 15.4, 1, {40}));
    p.back().neighbor = neighbor("SIM U6-Pro Bühne", "eth0", "U6-Pro 6.6.77 (Simulator)",
                                 {0x02, 0x55, 0x42, 0x00, 0x22, 0x00}, "127.0.0.22");
    p.push_back(unused("Port 12"));
    p.push_back(unused("Port 13"));
    p.push_back(unused("Port 14"));
    p.push_back(port("Port 15", "Ring Bühne", 1000, 35, 28, 900, std::nullopt, 1, {10, 20, 30, 40}));
    p.back().neighbor = neighbor("GigaCore Bühne", "Port 15", "Luminex GigaCore 16Xt, Firmware 2.9.1",
                                 {0x02, 0x4C, 0x58, 0x00, 0x23, 0x00}, "");
    p.push_back(unused("Port 16"));
    return m;
}

SwitchSimulator::Model makeUniFi() {
    SwitchSimulator::Model m;
    m.ip = "127.0.0.21";
    m.name = "SIM USW-Pro-24-PoE";
    m.templateID = "unifi-switch";
    m.port = 1163;
    m.linkDownPort = 2;
    m.flappingPort = 3;
    m.crcPort = 6;
    m.speedDropPort = 4;
    m.uplinkPort = 0;
    m.stpPort = 24;
    m.sysDescr = "USW-Pro-24-PoE, 7.0.50 (Simulator)";
    m.sysObjectID = "1.3.6.1.4.1.4413";
    m.vendor = "Ubiquiti";
    m.modelName = "USW-Pro-24-PoE";
    m.serial = "SIM0021USWPRO";
    m.software = "7.0.50";
    m.baseMAC = {0x02, 0x55, 0x42, 0x00, 0x21, 0x00};
    m.vlans = {{1, "Default"}, {50, "Video"}, {60, "NDI"}};
    m.poeBudgetW = 400;
    m.temperatures = {{"System", 44}, {"PoE", 49}};
    m.fans = {{"Lüfter 1", 3800}, {"Lüfter 2", 3900}};
    m.powerSupplies = {"Netzteil 1"};
    m.cpuPercent = 9;
    m.uptimeAtStart = 11 * 86400 + 2 * 3600 + 41 * 60;

    auto& p = m.ports;
    p.push_back(port("Port 1", "Uplink GigaCore FOH", 1000, 240, 180, 900, std::nullopt, 1, {50, 60}));
    p.back().neighbor = neighbor("SIM GigaCore FOH", "Port 1", "Luminex GigaCore 16Xt, Firmware 2.9.1 (Simulator)",
                                 {0x02, 0x4C, 0x58, 0x00, 0x20, 0x00}, "127.0.0.20");
    p.push_back(port("Port 2", "AP Saal", 1000, 12, 20, 40, 13.2, 1, {50}));
    p.back().learnedMACs = {{0x02, 0x55, 0x42, 0x00, 0x24, 0x00}};
    p.push_back(port("Port 3", "Kamera 1", 1000, 0.4, 38, 10, 11.8, 50));
    p.back().learnedMACs = {{0x02, 0x43, 0x41, 0x4D, 0x00, 0x01}};
    p.push_back(port("Port 4", "NDI-Encoder 1", 1000, 0.3, 95, 25, 8.4, 60));
    p.back().learnedMACs = {{0x02, 0x4E, 0x44, 0x49, 0x00, 0x01}};
    p.push_back(port("Port 5", "NDI-Encoder 2", 1000, 0.3, 92, 25, 8.1, 60));
    p.back().learnedMACs = {{0x02, 0x4E, 0x44, 0x49, 0x00, 0x02}};
    p.push_back(port("Port 6", "Kamera 2", 1000, 0.4, 36, 10, 12.0, 50));
    p.back().learnedMACs = {{0x02, 0x43, 0x41, 0x4D, 0x00, 0x02}};
    p.push_back(port("Port 7", "Regie-PC", 1000, 180, 12, 25, std::nullopt, 60));
    p.back().learnedMACs = {{0x02, 0x50, 0x43, 0x00, 0x00, 0x07}};
    p.push_back(port("Port 8", "Streaming-PC", 1000, 95, 8, 25, std::nullopt, 60));
    p.back().learnedMACs = {{0x02, 0x50, 0x43, 0x00, 0x00, 0x08}};
    for (int i = 9; i <= 24; ++i) p.push_back(unused("Port " + std::to_string(i)));
    p.push_back(port("SFP+ 1", "Ring Bühne", 10000, 120, 140, 900, std::nullopt, 1, {50, 60}));
    p.back().poeCapable = false;
    p.back().neighbor = neighbor("USW Bühne", "SFP+ 1", "USW-Aggregation, 7.0.50",
                                 {0x02, 0x55, 0x42, 0x00, 0x25, 0x00}, "");
    p.push_back(unused("SFP+ 2"));
    p.back().poeCapable = false;
    return m;
}

}  // namespace

const SwitchSimulator::Model& SwitchSimulator::gigaCore() {
    static const Model model = makeGigaCore();
    return model;
}

const SwitchSimulator::Model& SwitchSimulator::unifi() {
    static const Model model = makeUniFi();
    return model;
}

}  // namespace qv
