#pragma once

#include <memory>

#include "platform/base/Paths.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/net/Reachability.h"
#include "platform/net/Session.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AlertRequest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace services_testing {

// A temporary home, the fake web service and the parts the web clients' environment is made of: credentials in
// the home, a remote configuration a test writes, a session without a cache and a reachability online.
struct WebClientParts {
    WebClientParts()
    {
        net::Session::Configuration sessionConfiguration;
        sessionConfiguration.cacheCapacityBytes = 0;
        session = std::make_unique<net::Session>(sessionConfiguration);
        reachability.setForcedStatus(true);
    }

    // Points the environment at these parts, with alerts going to `presentAlert`, and installs it.
    void installEnvironment(shell::AlertPresenter presentAlert)
    {
        environment.remoteConfig = remoteConfig.get();
        environment.credentials = &credentials;
        environment.session = session.get();
        environment.reachability = &reachability;
        environment.documentsFolder = base::Paths::documents();
        environment.timeoutSeconds = 5;
        environment.presentAlert = std::move(presentAlert);
        installedEnvironment = services::WebServiceEnvironment::install(environment);
    }

    testing_support::TempHome home;
    testing_support::FakeWebService service;
    cloud::Credentials credentials { home.path() / "credentials.json" };
    std::unique_ptr<cloud::RemoteConfig> remoteConfig;
    net::Reachability reachability { [] { return true; } };
    std::unique_ptr<net::Session> session;
    services::WebServiceEnvironment environment;
    services::WebServiceEnvironment::Registration installedEnvironment;
};

} // namespace services_testing
