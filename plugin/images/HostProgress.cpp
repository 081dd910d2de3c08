/*
 * Passes progress on to the monitor that begin() gets from the host, testing it and each callback
 * for null, so a host lacking them just shows less. Outside begin() and end(), start() and step()
 * do nothing, while setValue() and value() look only at the monitor.
 */
#include "plugin/images/HostProgress.h"

#include "sdk/HostCalls.h"

HostProgress& hostProgress() {
    static HostProgress progress;
    return progress;
}

void HostProgress::begin() {
    active_ = true;
    clientData_ = nullptr;
    monitor_ = AVAppGetDocProgressMonitor(&clientData_);
    if (monitor_ != nullptr && monitor_->beginOperation != nullptr) {
        monitor_->beginOperation(clientData_);
    }
}

void HostProgress::end() {
    if (monitor_ != nullptr && monitor_->endOperation != nullptr) {
        monitor_->endOperation(clientData_);
    }
    active_ = false;
}

void HostProgress::start(int duration) {
    if (!active_) {
        return;
    }
    if (monitor_ != nullptr && monitor_->setDuration != nullptr) {
        monitor_->setDuration(duration, clientData_);
    }
    setValue(0);
}

void HostProgress::setValue(int value) {
    if (monitor_ != nullptr && monitor_->setCurrValue != nullptr) {
        monitor_->setCurrValue(value, clientData_);
    }
}

int HostProgress::value() const {
    if (monitor_ != nullptr && monitor_->getCurrValue != nullptr) {
        return monitor_->getCurrValue(clientData_);
    }
    return 0;
}

void HostProgress::step() {
    if (!active_) {
        return;
    }
    // The count is kept by the monitor, not here: at 41 this sets 42.
    setValue(value() + 1);
}
