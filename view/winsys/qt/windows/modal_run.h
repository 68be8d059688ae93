// SPDX-License-Identifier: MIT
// A window's modal run: a nested loop of the toolkit's that goes on until it
// is ended. An end that comes before the run makes the run return at once.
#pragma once

class QEventLoop;

namespace winsys {

class ModalRun {
public:
    ModalRun() = default;
    // Ends the run that is going on. The window may go while its run goes
    // on, and the run then returns without touching this object.
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    // Returns once End has been called, or this object has gone.
    void Run();
    void End();

private:
    QEventLoop* m_loop = nullptr;
    // In the frame of the run going on: set when this object goes first.
    bool* m_gone = nullptr;
    bool m_endPending = false;
};

} // namespace winsys
