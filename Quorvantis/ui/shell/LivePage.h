#pragma once
// A page of the main window that is rebuilt from the live engines: the window calls refresh()
// whenever an engine it observes announces a change (coalesced), so the page keeps no watch of
// its own over the engines.
namespace qv {

class LivePage {
public:
    virtual ~LivePage() = default;
    virtual void refresh() = 0;
};

}  // namespace qv
