#pragma once

#include <string>

namespace mj {

// The secondary ad network: interstitials cached and shown per named location.
class SecondaryAdNetwork {
public:
    virtual ~SecondaryAdNetwork() = default;
    virtual std::string DefaultLocation() const { return "Default"; }
    virtual std::string MainMenuLocation() const { return "Main Menu"; }
    virtual void SetAutoCacheAds(bool on) = 0;
    virtual bool HasInterstitial(const std::string& location) = 0;
    virtual void ShowInterstitial(const std::string& location) = 0;
    virtual void CacheInterstitial(const std::string& location) = 0;
    virtual void SetPersonalDataConsent(bool yes) = 0;
};

class PrimaryAdNetwork;
class VideoAdService;

}  // namespace mj
