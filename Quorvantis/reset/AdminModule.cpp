#include "Quorvantis/reset/AdminModule.h"

#include "Quorvantis/reset/ServerAdmin.h"
#include "Quorvantis/web/AdminRoutes.h"
#include "Quorvantis/web/AdminWeb.h"

namespace qv {

void AdminModule::start() {
    if (started_) return;
    started_ = true;
    ServerAdmin::restoreIfRequested();
    AdminRoutes::mountOnServer();
    AdminWeb::start();
}

}  // namespace qv
