-- The plug-in inside Ardour 7's headless Lua session (ardour7-lua, the Dummy
-- backend): found by its plug-in manager, inserted on a stereo track, its
-- seventeen parameters and its latency seen by Ardour, its sound changed by
-- its parameters and its factory presets (LV2: the bundle's presets.ttl;
-- VST3: the preset files in ~/.vst3/presets), its controls reading what a
-- preset set, an offline export that carries the same change, a saved
-- session that reopens sounding the same with its controls showing the saved
-- values, and automation on a control changing the exported sound. Run by
-- ardour-check.sh; a failed check or a Lua error exits non-zero.
-- Environment: KESTRUM_SESSION_DIR (a folder that does not exist yet),
-- KESTRUM_TYPE ("LV2" or "VST3"), KESTRUM_URI, KESTRUM_LEVEL_SCRIPT (wav-level.py).

local URI = os.getenv("KESTRUM_URI")
local PTYPE = os.getenv("KESTRUM_TYPE") or "LV2"
local DIR = os.getenv("KESTRUM_SESSION_DIR")
local LEVEL_SCRIPT = os.getenv("KESTRUM_LEVEL_SCRIPT")
local NAME = "kestrum_check"
local EXPECTED_LATENCY = 94
-- LV2 parameter URI suffix -> label (the label is also the VST3 parameter name)
local PARAMS = {
  { "lowbellfrequency", "Low Filter Frequency" }, { "lowbellgain", "Low EQ Gain" }, { "lowbellbandwith", "Low Q Amount" },
  { "midbellfrequency", "Mid Filter Frequency" }, { "midbellgain", "Mid EQ Gain" }, { "midbellbandwith", "Mid Q Amount" },
  { "highbellfrequency", "High Filter Frequency" }, { "highbellgain", "High EQ Gain" }, { "highbellbandwith", "High Q Amount" },
  { "highpasscutoff", "Highpass Frequency" }, { "lowpasscutoff", "Lowpass Frequency" }, { "tiltgain", "Tilt EQ Slope" },
  { "lowbellBypass", "Low Band Bypass" }, { "midbellBypass", "Mid Band Bypass" }, { "highbellBypass", "High Band Bypass" },
  { "toneBypass", "Tone Control Bypass" }, { "gainstageOn", "-15 Gain stage" } }
local NOGROUP = PBD.GroupControlDisposition.NoGroup

local function fail(msg) print("FAIL: " .. msg); io.stdout:flush(); os.exit(1) end
local function ok(msg) print("ok:   " .. msg); io.stdout:flush() end
local function check(cond, msg) if cond then ok(msg) else fail(msg) end end
local function show(tag, g0, g1) print(string.format("      %-34s gain L %+7.2f dB  R %+7.2f dB", tag, g0, g1)) end

-- Level change across the plug-in: the track's meter at its input vs post-fader (fader at 0 dB).
-- The plain peak meter falls off slowly, so reset the max-peak hold and read it over a fresh 0.3 s.
local function levels(t)
  local function read(point)
    local m = t:peak_meter()
    t:set_meter_point(point); ARDOUR.LuaAPI.usleep(200000)
    m:reset_max(); ARDOUR.LuaAPI.usleep(300000)
    return m:meter_level(0, ARDOUR.MeterType.MeterMaxPeak), m:meter_level(1, ARDOUR.MeterType.MeterMaxPeak)
  end
  ARDOUR.LuaAPI.usleep(300000)
  local i0, i1 = read(ARDOUR.MeterPoint.MeterInput)
  local o0, o1 = read(ARDOUR.MeterPoint.MeterPostFader)
  return o0 - i0, o1 - i1, i0, i1
end

-- name -> AutomationControl for the plug-in's parameters (LV2: "property-<URI>", VST3: parameter name)
local function plugin_controls(proc)
  local auto = proc:to_automatable()
  local controls = {}
  for param in auto:all_automatable_params():iter() do
    local ac = auto:automation_control(param, false)
    if not ac:isnil() then
      local n = ac:name():gsub("^property%-" .. URI:gsub("%p", "%%%0") .. ":", "")
      controls[n] = ac
      print(string.format("      control type=%d id=%-3d %-30s range %g..%g default %g shown %s", param:type(), param:id(), n, ac:lower(), ac:upper(), ac:normal(), tostring(ac:desc().unit)))
    end
  end
  return controls
end
local function ctl(controls, i)  -- by index into PARAMS
  local c = controls[PARAMS[i][1]] or controls[PARAMS[i][2]]
  if not c then fail("no control for " .. PARAMS[i][1]) end
  return c
end
local LOWFREQ, LOWGAIN, MIDFREQ, MIDGAIN, MIDQ, GAINSTAGE = 1, 2, 4, 5, 6, 17
-- set a parameter in its own units (LV2 properties take them directly; VST3 controls may be normalised)
local function internal(c, value, lo, hi)
  if c:lower() == 0 and c:upper() == 1 and hi ~= 1 then return (value - lo) / (hi - lo) end
  return value
end
local function set(c, value, lo, hi) c:set_value(internal(c, value, lo, hi), NOGROUP) end
-- what the control shows, in the parameter's own units
local function get(c, lo, hi)
  local v = c:get_value()
  if c:lower() == 0 and c:upper() == 1 and hi ~= 1 then v = lo + v * (hi - lo) end
  return v
end
-- every named control shows its value (within the parameters' 0.01 steps)
local function check_shown(controls, what, expected)
  for _, e in ipairs(expected) do
    local c = ctl(controls, e[1])
    local v = get(c, e[3], e[4])
    check(math.abs(v - e[2]) < 0.011, string.format("%s: %s shows %g (expected %g)", what, PARAMS[e[1]][1], v, e[2]))
  end
end

-- Offline render of the recorded region's middle second through the master
-- bus (freewheeling); returns its RMS level per channel.
local function export(s, name)
  local e = s:simple_export()
  e:set_name(name); e:set_folder(DIR .. "/export"); e:set_range(24000, 72000)   -- 0.5 s .. 1.5 s
  if not (e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348")   -- /usr/share/ardour7/export/wav.preset
          and e:check_outputs() and e:run_export()) then fail("export " .. name .. " failed") end
  local fh = io.popen("python3 '" .. LEVEL_SCRIPT .. "' '" .. DIR .. "/export/" .. name .. ".wav' 0")
  local l, r = fh:read("*n", "*n"); fh:close()
  if not (l and r) then fail("cannot read exported " .. name .. ".wav") end
  print(string.format("      export %-10s RMS L %.2f R %.2f dBFS", name, l, r))
  return l, r
end

-- Ardour recomputes a track's latency in the background after an insert or
-- a reload: on a busy machine the new value arrives a little later.
local function track_latency(t)
  for _ = 1, 50 do
    if t:signal_latency() == EXPECTED_LATENCY then break end
    ARDOUR.LuaAPI.usleep(100000)
  end
  return t:signal_latency()
end

local function first_session()
  local s = create_session(DIR, NAME, 48000)
  if not s then fail("could not create session in " .. DIR) end
  ok("session created in " .. DIR .. " with backend " .. AudioEngine:current_backend_name())
  local tl = s:new_audio_track(2, 2, nil, 1, "Kestrum", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  if tl:size() ~= 1 then fail("could not add a stereo audio track") end
  local t = tl:front()

  -- Find the plug-in the way Ardour's plug-in manager lists it
  local info = nil
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    local tn = (p.type == ARDOUR.PluginType.LV2 and "LV2") or (p.type == ARDOUR.PluginType.VST3 and "VST3") or tostring(p.type)
    if p.name == "Corvane Kestrum" then print("      listed: " .. tn .. "  " .. p.unique_id) end
    if p.name == "Corvane Kestrum" and tn == PTYPE then info = p end
  end
  if not info then fail(PTYPE .. " plug-in 'Corvane Kestrum' not found by Ardour's plug-in manager") end

  local ptype = (PTYPE == "VST3") and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
  local proc = ARDOUR.LuaAPI.new_plugin(s, info.unique_id, ptype, "")
  if proc:isnil() then fail("ARDOUR.LuaAPI.new_plugin could not instantiate " .. info.unique_id) end
  if t:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("could not insert the plug-in on the track") end
  local pi = proc:to_insert()
  local plug = pi:plugin(0)
  ok("inserted " .. PTYPE .. " plug-in '" .. plug:name() .. "' (" .. plug:unique_id() .. ")")
  print("      parameter_count() = " .. plug:parameter_count())

  local controls = plugin_controls(proc)
  for i = 1, #PARAMS do ctl(controls, i) end
  ok(#PARAMS .. " parameters exposed as Ardour controls")

  -- Latency reported by the plug-in and used by Ardour's latency compensation
  check(pi:signal_latency() == EXPECTED_LATENCY, "plug-in insert signal_latency = " .. pi:signal_latency())
  check(track_latency(t) == EXPECTED_LATENCY, "track signal_latency = " .. t:signal_latency())

  -- Processing
  t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, NOGROUP)
  pi:deactivate()
  local b0, b1, i0, i1 = levels(t)
  show("plug-in deactivated", b0, b1)
  check(i0 > -40 and i1 > -40, string.format("dummy sine reaches the track (%.1f / %.1f dBFS)", i0, i1))
  check(math.abs(b0) < 0.1 and math.abs(b1) < 0.1, "deactivated insert passes audio unchanged")
  pi:activate()
  local d0, d1 = levels(t)
  show("defaults", d0, d1)

  local lf, lg = ctl(controls, LOWFREQ), ctl(controls, LOWGAIN)
  set(lf, 400, 30, 500); set(lg, 15, -15, 15)
  local h0, h1 = levels(t)
  show("lowbell 400 Hz +15 dB", h0, h1)
  check(h0 > d0 + 10 and h1 > d1 + 6, "low bell +15 dB at 400 Hz boosts the 397/500 Hz sines (> 10 / 6 dB)")
  print("      read back: lowbellfrequency " .. lf:get_value() .. ", lowbellgain " .. lg:get_value())

  -- Presets (LV2: the bundle's presets.ttl; VST3: the preset files).
  local n = 0
  for r in info:get_presets(false):iter() do n = n + 1; print("      preset: " .. r.label .. "  " .. r.uri) end
  local labels = { "Bass Tightening", "De-Mud", "Flat Reference", "Gentle Air", "Hot Source", "Telephone",
                  "Tilt Brighter", "Tilt Darker", "Vocal Presence" }
  local found = 0
  for _, l in ipairs(labels) do if plug:preset_by_label(l) then found = found + 1 end end
  print("      PluginInfo:get_presets() lists " .. n .. ", plugin:preset_by_label() finds " .. found .. " of 9")
  check(found == 9, "all 9 presets found by label")
  local function preset(label)
    local pr = plug:preset_by_label(label)
    if not pr then fail("preset '" .. label .. "' not found") end
    if not plug:load_preset(pr) then fail("could not load preset '" .. label .. "'") end
    local g0, g1 = levels(t)
    show("preset " .. label, g0, g1)
    return g0, g1
  end
  local gs = ctl(controls, GAINSTAGE)
  local f0, f1 = preset("Flat Reference")
  check(math.abs(f0 - d0) < 0.2 and math.abs(f1 - d1) < 0.2, "Flat Reference undoes the low bell boost (back to defaults)")
  check_shown(controls, "after Flat Reference", { { LOWFREQ, 85, 30, 500 }, { LOWGAIN, 0, -15, 15 } })
  set(gs, 1, 0, 1)
  local g0, g1 = levels(t)
  show("Flat Reference + gainstageOn = 1", g0, g1)
  check(math.abs(g0 - f0) > 0.3 and math.abs(g1 - f1) > 0.3, "switch gainstageOn = 1 changes the output")
  local p0, p1 = preset("De-Mud")   -- mid bell -4 dB at 350 Hz, Q 2.5; the switch off again
  check(p0 < f0 - 2 and p1 < f1 - 1, "De-Mud cuts the 397/500 Hz sines (> 2 / 1 dB)")
  check(plug:last_preset().label == "De-Mud", "last_preset = " .. plug:last_preset().label)
  check_shown(controls, "after De-Mud", { { MIDFREQ, 350, 200, 10000 }, { MIDGAIN, -4, -15, 15 }, { MIDQ, 2.5, 0.2, 10 }, { GAINSTAGE, 0, 0, 1 } })
  -- one edit after the preset: the saved state must hold preset + edit
  set(lf, 400, 30, 500); set(lg, 10, -15, 15)
  local s0, s1 = levels(t)
  show("De-Mud + lowbell 400 Hz +10 dB", s0, s1)
  check(s0 > p0 + 6, "low bell +10 dB at 400 Hz after the preset boosts again (> 6 dB)")

  -- Offline render: record 2 s of the input (recording taps the track before the plug-in), then
  -- export the master bus (freewheeling) with the plug-in active and deactivated, and compare levels.
  t:rec_enable_control():set_value(1, NOGROUP)
  s:maybe_enable_record(false)
  s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  -- Until 2 s are recorded (the transport may start late on a busy machine).
  for _ = 1, 300 do
    ARDOUR.LuaAPI.usleep(100000)
    if s:transport_sample() >= 96000 then break end
  end
  ARDOUR.LuaAPI.usleep(200000)
  s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(1000000)
  t:rec_enable_control():set_value(0, NOGROUP)
  check(t:playlist():region_list():size() == 1, "recorded one region of the dummy sine")
  t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorAuto, NOGROUP)
  local ea0, ea1 = export(s, "active")
  pi:deactivate()
  local eb0, eb1 = export(s, "bypassed")
  pi:activate()
  check(math.abs(eb0 + 21.01) < 0.1 and math.abs(eb1 + 21.01) < 0.1, "exported bypassed render = the recorded sine (-18 dBFS peak, -21 dBFS RMS)")
  check(math.abs((ea0 - eb0) - s0) < 1 and math.abs((ea1 - eb1) - s1) < 1,
        string.format("exported render with the plug-in differs by %+.2f / %+.2f dB (live meters: %+.2f / %+.2f)", ea0 - eb0, ea1 - eb1, s0, s1))

  if s:save_state("", false, false, false, false, false) ~= 0 then fail("save_state failed") end
  ok("session saved: " .. DIR .. "/" .. NAME .. ".ardour")
  return s0, s1, ea0, ea1
end

local function second_session(s0, s1, ea0, ea1)
  local s = load_session(DIR, NAME)
  if not s then fail("could not reload the saved session") end
  local r = s:route_by_name("Kestrum")
  if r:isnil() then fail("track missing after reload") end
  local t = r:to_track()
  local proc = t:nth_plugin(0)
  if proc:isnil() then fail("plug-in missing after reload") end
  local pi = proc:to_insert()
  check(pi:plugin(0):name() == "Corvane Kestrum", "plug-in restored after reload")
  check(pi:signal_latency() == EXPECTED_LATENCY, "latency after reload = " .. pi:signal_latency())
  t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, NOGROUP)
  local r0, r1 = levels(t)
  show("after reload", r0, r1)
  check(math.abs(r0 - s0) < 0.2 and math.abs(r1 - s1) < 0.2, "reloaded session sounds the same as the saved one")
  local controls = plugin_controls(proc)
  check_shown(controls, "after reopening", { { LOWFREQ, 400, 30, 500 }, { LOWGAIN, 10, -15, 15 }, { MIDFREQ, 350, 200, 10000 },
                                           { MIDGAIN, -4, -15, 15 }, { MIDQ, 2.5, 0.2, 10 } })

  -- Automation on the low bell's gain, played in the export: -15 dB where
  -- the saved session has +10 dB at 400 Hz, so the 397/500 Hz sines drop.
  t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorAuto, NOGROUP)
  local lg = ctl(controls, LOWGAIN)
  local al = lg:alist()
  for _, at in ipairs({ 0, 48000, 96000 }) do al:add(Temporal.timepos_t(at), internal(lg, -15, -15, 15), false, true) end
  lg:set_automation_state(ARDOUR.AutoState.Play)
  local a0, a1 = export(s, "automated")
  check(a0 < ea0 - 10 and a1 < ea1 - 6,
        string.format("the export with the gain automated to -15 dB is quieter than the saved one by %.2f / %.2f dB (> 10 / 6)", ea0 - a0, ea1 - a1))
end

-- Audio engine: Dummy backend. Its device "Sine Wave 1K, 1/3 Oct" plays fixed sines at -18 dBFS
-- (capture_1 397 Hz, capture_2 500 Hz, ...). NB: the device "Sine Wave" picks a random frequency at each start.
local be = AudioEngine:set_backend("None (Dummy)", "", "")
if not be then fail("no Dummy backend") end
if be:set_device_name("Sine Wave 1K, 1/3 Oct") ~= 0 then fail("cannot select the dummy sine device") end

local s0, s1, ea0, ea1 = first_session()
collectgarbage()        -- drop Lua references to the session's objects before closing it
close_session()
if PTYPE == "LV2" then  -- the LV2 state (one StateString property) is written next to the session
  local fh = io.popen("grep -rl 'kestrum:StateString' '" .. DIR .. "/plugins' 2>/dev/null")
  local statefile = fh:read("*l"); fh:close()
  if not statefile then fail("no saved LV2 state with StateString under " .. DIR .. "/plugins") end
  ok("LV2 state written: " .. statefile)
end
second_session(s0, s1, ea0, ea1)
collectgarbage()
close_session()
print("PASS")
