#pragma once

#include <memory>

class TdmCommon;
class TfrmMain;

// The main window of a test of SQL windows, a fresh one for each test function.
namespace MainWindows {

// A main window, shown at a fixed size, with its timer stopped so that nothing runs behind the test.
std::unique_ptr<TfrmMain> open();
// Closes every tab without a save prompt: their scripts count as saved.
void closeAllTabs(TfrmMain& main);
// Closes every tab and the window, and forgets the layout the window saved, so that the next
// test starts from the designed one.
void close(std::unique_ptr<TfrmMain>& main, TdmCommon& common);

} // namespace MainWindows
