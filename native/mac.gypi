# The Mac build settings of each target. Node's common.gypi sets the
# language standard and an older macOS in its own target defaults (under
# its clang==1 condition, as official Mac builds of Node have), and those
# win over ours: set on the target, ours win. One architecture per build
# (node-gyp --arch), joined later by lipo.
{
  "xcode_settings": {
    "MACOSX_DEPLOYMENT_TARGET": "12.0",
    "CLANG_CXX_LANGUAGE_STANDARD": "c++17",
    "GCC_ENABLE_CPP_EXCEPTIONS": "NO",
    "GCC_SYMBOLS_PRIVATE_EXTERN": "YES",
    "GCC_INLINES_ARE_PRIVATE_EXTERN": "YES",
    "OTHER_CFLAGS": ["-Wall", "-Wextra", "-ffp-contract=off"]
  },
  "conditions": [
    ["korvel_werror==1", {
      "xcode_settings": {"OTHER_CFLAGS": ["-Werror"]}
    }]
  ]
}
