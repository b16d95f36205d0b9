# JUCE describes every LV2 effect as a plain lv2:Plugin; hosts sort plug-ins by class, so
# the generated description also names us a dynamics plug-in.
file(READ "${TTL}" text)
string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin, lv2:DynamicsPlugin ;" text "${text}")
file(WRITE "${TTL}" "${text}")
