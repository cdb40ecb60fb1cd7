#pragma once
// The three pages of the memory window's results area, each built afresh (with its own state at
// its defaults) whenever the window shows it: the history charts, the consumption bars and the
// summary table of what the model last downloaded.
class QWidget;

namespace qv {

class DeviceMemoryModel;

QWidget* makeMemoryHistoryPage(DeviceMemoryModel& model);
QWidget* makeMemoryConsumptionPage(DeviceMemoryModel& model);
QWidget* makeMemorySummaryPage(DeviceMemoryModel& model);

}  // namespace qv
