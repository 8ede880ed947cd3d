{
  "variables": {
    # The commands and what faces JavaScript: the module and the recorder.
    "handler_sources": [
      "input/face.cc",
      "input/refusal.cc",
      "pointer/coordinates.cc",
      "pointer/move.cc",
      "pointer/move_by.cc",
      "pointer/click.cc",
      "pointer/drag.cc",
      "pointer/scroll.cc",
      "pointer/buttons.cc",
      "pointer/wheel.cc",
      "pointer/displays.cc",
      "keyboard/text.cc",
      "keyboard/key.cc",
      "keyboard/held_keys.cc"
    ],
    # The platform layer of the Linux routes: the module and its watchdog.
    "linux_platform_sources": [
      "platform/events.cc",
      "platform/route.cc",
      "platform/common/clock.cc",
      "platform/common/text.cc",
      "platform/common/displays.cc",
      "platform/common/keyboard_type.cc",
      "platform/linux/evdev_keys.cc",
      "platform/linux/wait.cc",
      "platform/linux/lagging_client.cc",
      "platform/linux/choice.cc",
      "platform/linux/contract.cc",
      "platform/wayland/client.cc",
      "platform/linux/xkb.cc",
      "platform/wayland/display.cc",
      "platform/wayland/wlroots/protocols.cc",
      "platform/wayland/wlroots/connection.cc",
      "platform/wayland/wlroots/pointer.cc",
      "platform/wayland/wlroots/keyboard.cc",
      "platform/wayland/wlroots/input_method.cc",
      "platform/wayland/wlroots/session.cc",
      "platform/wayland/portal/dbus_library.cc",
      "platform/wayland/portal/bus.cc",
      "platform/wayland/portal/restore_token.cc",
      "platform/wayland/portal/keyboard_layouts.cc",
      "platform/wayland/portal/conversation.cc",
      "platform/wayland/portal/ei_library.cc",
      "platform/wayland/portal/eis.cc",
      "platform/wayland/portal/strokes.cc",
      "platform/wayland/portal/keys.cc",
      "platform/wayland/portal/session.cc",
      "platform/x11/library.cc",
      "platform/x11/connection.cc",
      "platform/x11/per_connection.cc",
      "platform/x11/bounds.cc",
      "platform/x11/keymap.cc",
      "platform/x11/input.cc",
      "platform/x11/owners.cc",
      "platform/x11/spare_keys.cc",
      "platform/x11/keyboard_state.cc",
      "platform/x11/notifications.cc",
      "platform/x11/pointer.cc",
      "platform/x11/keys.cc",
      "platform/x11/session.cc"
    ],
    # The platform layer on Windows: the module and its watchdog.
    "windows_platform_sources": [
      "platform/events.cc",
      "platform/route.cc",
      "platform/common/clock.cc",
      "platform/common/text.cc",
      "platform/common/displays.cc",
      "platform/common/keyboard_type.cc",
      "platform/windows/keys.cc",
      "platform/windows/desktop.cc",
      "platform/windows/integrity.cc",
      "platform/windows/input.cc",
      "platform/windows/contract.cc"
    ],
    # The test module, built wherever its sources are (a build from the
    # package's sources too); its prebuilt copy is in prebuilds/recorder/.
    "korvel_recorder%": "<!(node -p \"require('fs').existsSync('platform/recorder/exports.cc') ? 1 : 0\")",
    # Warnings fail our CI's builds (KORVEL_WERROR=1), not a user's build on
    # a newer compiler or SDK that warns of something new.
    "korvel_werror%": "<!(node -p \"process.env.KORVEL_WERROR === '1' ? 1 : 0\")"
  },
  "target_defaults": {
    "defines": ["NAPI_VERSION=8", "NAPI_DISABLE_CPP_EXCEPTIONS"],
    # Our includes name each file from native/: "platform/windows/keys.h",
    # never "keys.h", which could be any of several.
    "include_dirs": ["<(module_root_dir)", "<!(node -p \"require('node-addon-api').include_dir\")"],
    "cflags!": ["-fno-exceptions"],
    "cflags_cc!": ["-fno-exceptions", "-std=gnu++17", "-std=gnu++14", "-std=gnu++1y", "-std=gnu++20"],
    "cflags": ["-Wall", "-Wextra", "-ffp-contract=off", "-fvisibility=hidden"],
    "cflags_cc+": ["-fvisibility-inlines-hidden"],
    "cflags_cc": ["-std=c++17", "-fno-exceptions"],
    "conditions": [
      ["OS=='win'", {
        # The C++ library without exceptions, as the rest of the module.
        "defines": ["_HAS_EXCEPTIONS=0"]
      }],
      ["OS!='mac' and OS!='win'", {
        # The C++ runtime goes inside the module: the binary then loads on
        # systems with an older libstdc++ than the one it was built with.
        "ldflags": [
          "-Wl,--version-script=<(module_root_dir)/exports.map",
          "-static-libstdc++",
          "-static-libgcc"
        ]
      }],
      ["korvel_werror==1", {
        "cflags": ["-Werror"],
        "msvs_settings": {"VCCLCompilerTool": {"AdditionalOptions": ["/WX"]}}
      }]
    ],
    "msvs_settings": {
      "VCCLCompilerTool": {
        "AdditionalOptions": ["/std:c++17", "/utf-8", "/W3"],
        "ExceptionHandling": 0
      }
    },
    # What is held and how it is let go: the module, the recorder and the
    # watchdog all have it.
    "sources": [
      "input/release.cc",
      "held_record.cc",
      "pointer/mouse.cc",
      "keyboard/held_key_events.cc",
      "watchdog/record.cc"
    ]
  },
  "targets": [
    {
      "target_name": "korvel_input",
      "includes": ["mac.gypi"],
      "sources": ["<@(handler_sources)"],
      "conditions": [
        ["OS=='mac'", {
          "sources": ["platform/mac/exports.cc", "watchdog/posix.cc", "watchdog/watch.cc"],
          "link_settings": {
            "libraries": [
              "-framework ApplicationServices",
              "-framework Carbon",
              "-framework CoreFoundation"
            ]
          }
        }],
        ["OS=='win'", {
          "sources": [
            "<@(windows_platform_sources)",
            "platform/common/exports.cc",
            "watchdog/windows.cc",
            "watchdog/watch.cc"
          ],
          "defines": ["UNICODE", "_UNICODE", "WIN32_LEAN_AND_MEAN", "NOMINMAX"],
          "libraries": ["user32.lib", "advapi32.lib"]
        }],
        ["OS!='mac' and OS!='win'", {
          "sources": [
            "<@(linux_platform_sources)",
            "platform/common/exports.cc",
            "watchdog/posix.cc", "watchdog/watch.cc"
          ],
          "libraries": ["-ldl"]
        }]
      ]
    },
    {
      # Beside the module file: lets go of what a dead process held.
      "target_name": "korvel_input_watchdog",
      "type": "executable",
      "includes": ["mac.gypi"],
      "sources": ["watchdog/main.cc"],
      "conditions": [
        ["OS=='win'", {
          "sources": ["<@(windows_platform_sources)", "watchdog/host_windows.cc", "watchdog/helper_ours.cc"],
          "defines": ["UNICODE", "_UNICODE", "WIN32_LEAN_AND_MEAN", "NOMINMAX"],
          "libraries": ["user32.lib", "advapi32.lib"]
        }],
        ["OS!='win'", {
          "sources": ["watchdog/host_posix.cc"]
        }],
        ["OS=='mac'", {
          "sources": ["watchdog/helper_mac.cc"],
          "link_settings": {
            "libraries": ["-framework ApplicationServices", "-framework Carbon", "-framework CoreFoundation"]
          }
        }],
        ["OS!='mac' and OS!='win'", {
          "sources": ["<@(linux_platform_sources)", "watchdog/helper_ours.cc"],
          "libraries": ["-ldl"]
        }]
      ]
    }
  ],
  "conditions": [
    ["korvel_recorder==1", {
      "targets": [
        {
          "target_name": "korvel_input_recorder",
          "includes": ["mac.gypi"],
          "defines": ["KORVEL_OWN_PLATFORM"],
          "sources": [
            "<@(handler_sources)",
            "platform/events.cc",
            "platform/common/text.cc",
            "platform/recorder/recorder.cc",
            "platform/recorder/exports.cc"
          ]
        }
      ]
    }]
  ]
}
