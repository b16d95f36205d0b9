# Everything a host format learns about who we are. Every plug-in format (and an
# AAX build on a platform that has the SDK) takes its identity from here.
set(TESSIVAL_PRODUCT_NAME      "Tessival")
set(TESSIVAL_COMPANY_NAME      "Korrendal Audio")
set(TESSIVAL_COMPANY_WEBSITE   "https://korrendal.audio")
set(TESSIVAL_BUNDLE_ID         "com.KorrendalAudio.Tessival")
set(TESSIVAL_MANUFACTURER_CODE "Krnd")
set(TESSIVAL_PLUGIN_CODE       "Tsvl")
set(TESSIVAL_VERSION           "1.0.6")
set(TESSIVAL_DESCRIPTION       "Dynamics processor driven by a hand-drawn transfer curve")
set(TESSIVAL_VST3_CATEGORIES   Fx Dynamics)
set(TESSIVAL_AAX_CATEGORY      AAX_ePlugInCategory_Dynamics)
set(TESSIVAL_LV2_URI           "${TESSIVAL_COMPANY_WEBSITE}/plugins/tessival")
