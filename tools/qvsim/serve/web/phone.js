// The visual handset's page. It draws the state the server streams
// (/events) and turns every action into a qvsim command POSTed to /command,
// so it can do nothing a script cannot; the clock's pace goes to /clock.
// Bubble HTML is shown only inside a sandboxed frame without scripts.
'use strict';

const qv = (() => {
  const $ = (id) => document.getElementById(id);
  let state = null;
  let shownBubbles = '';

  // ---- talking to the server ------------------------------------------------
  // One word of a qvsim line: as it is when it needs no quotes, else in
  // double quotes with \" for a quote; trailing backslashes stay outside the
  // quotes, where a backslash is an ordinary character.
  function word(text) {
    text = String(text);
    if (/^[^\s"#]+$/.test(text)) return text;
    const tail = (text.match(/\\+$/) || [''])[0];
    const body = text.slice(0, text.length - tail.length);
    return '"' + body.replace(/"/g, '\\"') + '"' + tail;
  }

  async function post(path, body) {
    const response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    let reply;
    try { reply = await response.json(); } catch (e) { reply = { error: 'the server answered ' + response.status }; }
    return { status: response.status, reply };
  }

  function showAnswer(text, failed) {
    const answer = $('command-answer');
    answer.textContent = text;
    answer.classList.toggle('error', failed);
  }

  // While a command is out longer than a moment (a long wait), the page
  // offers Stop: the server ends that command where the clock stands, and
  // the command's own answer then says "interrupted". A quick command never
  // shows the button, so it does not flicker.
  const stopButton = (() => {
    const kShowAfterMs = 250;
    let running = 0;
    let timer = null;
    function update() {
      if (running === 0) {
        clearTimeout(timer);
        timer = null;
        $('command-stop').hidden = true;
      } else if (timer === null && $('command-stop').hidden) {
        timer = setTimeout(() => { timer = null; $('command-stop').hidden = running === 0; }, kShowAfterMs);
      }
    }
    return {
      began() { ++running; update(); },
      ended() { --running; update(); },
      async press() {
        try {
          const { status, reply } = await post('/interrupt', {});
          if (status >= 400) showAnswer(reply.error || ('status ' + status), true);
        } catch (e) {
          showAnswer('the server cannot be reached', true);
        }
      },
    };
  })();

  // Commands and clock requests sent and not yet answered on the page. A
  // step that follows another (a soft key after a tap) is sent in the same
  // turn of the event loop that ends the first, so an onlooker never sees
  // none in flight between them: none means the whole action is done.
  let inFlight = 0;
  async function answering(request) {
    ++inFlight;
    try { return await request(); } finally { --inFlight; }
  }

  // Runs one qvsim command; resolves to true when the command table took it.
  // Its answer (or its error) goes to the answer box; with quiet, only an
  // error does, so that a step that follows another keeps that one's answer.
  function run(command, options) {
    return answering(() => runNow(command, options));
  }
  async function runNow(command, { quiet = false } = {}) {
    let result;
    stopButton.began();
    try {
      result = await post('/command', { command });
    } catch (e) {
      showAnswer(command + ': the server cannot be reached', true);
      return false;
    } finally {
      stopButton.ended();
    }
    const { status, reply } = result;
    const lines = reply.lines || [];
    if (status >= 400) {
      // qvsim's own report (FILE:LINE: message, and what an expectation saw) when there is one.
      const report = reply.report || [command + ': ' + (reply.error || ('status ' + status))];
      showAnswer(lines.concat(report).join('\n'), true);
      return false;
    }
    if (!quiet || lines.length) showAnswer(lines.length ? lines.join('\n') : command + ': done', false);
    return true;
  }

  function clock(body) {
    return answering(() => clockNow(body));
  }
  async function clockNow(body) {
    let result;
    try {
      result = await post('/clock', body);
    } catch (e) {
      showAnswer('the server cannot be reached', true);
      return;
    }
    const { status, reply } = result;
    if (status >= 400) showAnswer(reply.error || ('status ' + status), true);
    else if (body.advance) showAnswer((reply.lines || []).filter((line) => line.startsWith('@ ')).join('\n') || 'nothing printed', false);
  }

  // ---- the screen -------------------------------------------------------------
  function bubbleIcon(clsid) {
    const kinds = {
      '{CF9FB5FC-8301-45E5-A9DE-2D430A30ACC1}': ['alarm', 'A'],
      '{444663C3-64BF-4009-9E74-708FEF3BD6D5}': ['mday', 'M'],
      '{B70B9E87-A6A4-4231-A698-A827C1583A91}': ['fm', 'F'],
    };
    const [kind, letter] = kinds[clsid] || ['other', '!'];
    const icon = document.createElement('span');
    icon.className = 'icon ' + kind;
    icon.textContent = letter;
    return icon;
  }

  // The frame that shows a bubble's HTML: sandboxed with no permission at
  // all (no scripts, forms, pop-ups or navigation of the page), and a policy
  // inside it that loads nothing, so whatever the HTML holds stays text and
  // markup on the screen.
  function bubbleFrame(html) {
    const frame = document.createElement('iframe');
    frame.className = 'bubble-body';
    frame.setAttribute('sandbox', '');
    frame.setAttribute('referrerpolicy', 'no-referrer');
    frame.setAttribute('tabindex', '-1');
    frame.srcdoc =
      '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src \'unsafe-inline\'">' +
      '<style>body{margin:6px;font:13px/1.35 "DejaVu Sans",Arial,sans-serif;color:#222}p{margin:0 0 6px}</style>' +
      html;
    return frame;
  }

  function hhmm(local) { return local ? local.slice(11, 16) : '--:--'; }

  function topBubble() {
    return state && state.bubbles.length ? state.bubbles[state.bubbles.length - 1] : null;
  }

  // Only the top bubble is drawn (the ones under it are hidden by it on the
  // phone as well), and only when what it shows changes: a stack of a
  // hundred costs what one does.
  function drawBubbles() {
    const top = topBubble();
    const count = state.bubbles.length;
    const key = top ? JSON.stringify([top, top.titleTime ? hhmm(state.clock.local) : '']) : '';
    const holder = $('bubbles');
    if (key !== shownBubbles) {
      shownBubbles = key;
      holder.replaceChildren();
      if (top) {
        const box = document.createElement('div');
        box.className = 'bubble';
        box.dataset.id = top.id;
        box.dataset.top = 'true';
        const title = document.createElement('div');
        title.className = 'bubble-title';
        const text = document.createElement('span');
        text.className = 'title-text';
        text.textContent = top.title;
        const time = document.createElement('span');
        time.className = 'title-time';
        if (top.titleTime) time.textContent = hhmm(state.clock.local);
        const close = document.createElement('span');
        close.className = 'dismiss';
        close.textContent = '\u00d7';
        title.append(bubbleIcon(top.clsid), text, time, close);
        const badge = document.createElement('span');
        badge.className = 'bubble-count';
        box.append(title, bubbleFrame(top.html), badge);
        holder.append(box);
      }
    }
    const badge = holder.querySelector('.bubble-count');
    if (badge) badge.textContent = count > 1 ? count + ' bubbles' : '';
  }

  function drawMenuBar() {
    const top = topBubble();
    const keys = top ? top.softKeys : [];
    $('softkey-left').textContent = keys[0] || '';
    $('softkey-right').textContent = keys[1] || '';
  }

  function describeSound() {
    const parts = [];
    if (state.sound) {
      const sound = state.sound.sound;
      parts.push(sound === '*vibrate*' ? 'Vibrating' : 'Playing ' + sound);
      if (state.sound.script) parts.push('script ' + state.sound.script);
      if (state.sound.event) parts.push('event ' + state.sound.event);
    }
    if (state.radio.on) parts.push('FM radio on ' + (state.radio.frequency / 100).toFixed(2) + ' MHz');
    return parts.join(', ');
  }

  // What is due next as a person sees it: the service's next timer with the
  // system (an alarm, a memorial day, a snooze coming back), else whatever
  // the handset has due.
  function pendingName(entry) {
    return entry.what === 'snooze' ? 'snooze of ' + entry.alert + ' ends' : entry.what;
  }
  function describeNextDue() {
    const next = state.pending && state.pending[0];
    if (next) return next.at + ' ' + pendingName(next);
    return state.clock.nextDue ? state.clock.nextDue + ' (the service\'s own timer)' : 'nothing';
  }
  function drawSnoozes() {
    const shown = new Set(state.bubbles.map((b) => b.id));
    const snoozed = (state.pending || []).filter((p) => p.what === 'snooze' && !shown.has(p.alert));
    $('snoozes').textContent = snoozed.map((p) => 'snoozed: ' + p.alert + ' comes back at ' + p.at.slice(11)).join(' \u00b7 ');
  }
  // The caption bar's indicators in words, beside the phone.
  function describeStatus() {
    const i = state.indicators;
    const words = [];
    if (i.call !== 'none') words.push('call ' + i.call);
    if (i.mute) words.push('muted');
    if (i.lock) words.push('locked');
    if (i.earphone) words.push('earphone in');
    if (i.nextAlarm) words.push('an alarm is set');
    return words.join(' \u00b7 ');
  }
  // The Set time fields show the phone's time until the person edits them.
  let setTimeEdited = false;
  function fillSetTime() {
    if (setTimeEdited) return;
    const local = state.clock.local;
    $('settime-date').value = local.slice(0, 10);
    $('settime-time').value = local.slice(11, 19);
  }

  function draw() {
    const c = state.clock;
    $('caption-clock').textContent = hhmm(c.local);
    $('today-time').textContent = hhmm(c.local);
    $('today-date').textContent = c.local.slice(0, 10);
    $('clock-now').textContent = c.local;
    $('clock-zone').textContent = c.zone;
    $('clock-rate').textContent = c.rate === 0 ? 'paused' : c.rate === 1 ? 'real time' : c.rate + '\u00d7';
    $('clock-next').textContent = describeNextDue();
    drawSnoozes();
    document.querySelectorAll('#pace [data-rate]').forEach((b) => b.classList.toggle('active', Number(b.dataset.rate) === c.rate));
    for (const span of document.querySelectorAll('[data-indicator]')) {
      const name = span.dataset.indicator;
      const value = state.indicators[name];
      span.classList.toggle('on', name === 'call' ? value !== 'none' : Boolean(value));
      if (name === 'call') span.title = 'call: ' + value;
    }
    drawBubbles();
    drawMenuBar();
    const sound = describeSound();
    $('sound').textContent = sound || 'Silent';
    $('sound').dataset.playing = String(Boolean(state.sound));
    $('screen-sound').textContent = sound;
    document.querySelector('.handset').classList.toggle('vibrating', Boolean(state.sound && state.sound.sound === '*vibrate*'));
    $('world').textContent = 'call ' + state.indicators.call + ' \u00b7 FM radio ' + state.apps.fmradio +
      ' \u00b7 media player ' + state.apps.mediaplayer + ' \u00b7 camera ' + state.apps.camera +
      ' \u00b7 power ' + state.power;
    $('phone-status').textContent = describeStatus();
    const fullTrace = $('full-trace');
    fullTrace.checked = state.view === 'trace';
    fullTrace.disabled = false;
    fillSetTime();
    const running = state.service === 'running';
    $('service').dataset.service = state.service;
    $('service-text').textContent = running ? 'service running'
      : 'service not running: alarms cannot ring. Power boots it.';
    drawSettings();
    tone.follow(state.sound);
  }

  // ---- the Clock's settings ----------------------------------------------------
  const weekdayNames = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  const snoozeNames = ['off', '1 min', '3 min', '5 min', '7 min', '10 min'];
  const alarmSounds = ['Ring', 'FM Radio', 'Vibrate', 'System'];
  const mdaySounds = ['Ring', 'Vibrate', 'System'];
  const mdayRepeats = ['yearly', 'monthly', 'weekly'];
  const notices = ['none', '1 day before', '3 days before', '7 days before', 'on the day'];
  const pad = (n) => String(n).padStart(2, '0');
  const named = (names, n) => (n === undefined ? names[0] : names[n] || String(n));
  let settingsShown = '';

  function cell(row, text, extra) {
    const td = document.createElement('td');
    td.textContent = text;
    if (extra) td.className = extra;
    row.append(td);
    return td;
  }

  function settingRow(kind, entry, columns) {
    const row = document.createElement('tr');
    row.dataset.key = entry.key;
    cell(row, entry.key);
    for (const text of columns) cell(row, text);
    const td = cell(row, '');
    const edit = document.createElement('button');
    edit.textContent = 'Edit';
    edit.dataset.edit = kind;
    const remove = document.createElement('button');
    remove.textContent = 'Delete';
    remove.dataset.delete = kind;
    td.append(edit, remove);
    return row;
  }

  function drawSettings() {
    const key = JSON.stringify([state.alarms, state.mdays]);
    if (key === settingsShown) return;
    settingsShown = key;
    const alarms = document.querySelector('#alarm-list tbody');
    alarms.replaceChildren(...state.alarms.map((entry) => {
      const v = entry.values;
      const repeat = v.Repeat ? weekdayNames.filter((_, d) => (v.RepeatMask >> d) & 1).join(' ') || 'never' : 'once';
      const row = settingRow('alarm', entry, [
        v.Name === undefined ? 'Alarm' : v.Name,
        v.Hour === undefined ? '?' : pad(v.Hour) + ':' + pad(v.Minute === undefined ? 0 : v.Minute),
        repeat, v.Snooze === undefined ? '1 min' : named(snoozeNames, v.Snooze),
        named(alarmSounds, v['Sound Profile'])]);
      if (v.Use === 0) row.classList.add('off');
      return row;
    }));
    const mdays = document.querySelector('#mday-list tbody');
    mdays.replaceChildren(...state.mdays.map((entry) => {
      const v = entry.values;
      return settingRow('mday', entry, [
        v.Name === undefined ? 'Birthday' : v.Name,
        (v.Year || '?') + '-' + pad(v.Month || 0) + '-' + pad(v.Day || 0) + ' ' + pad(v.Hour || 0) + ':' + pad(v.Minute || 0),
        named(mdayRepeats, v.Repeat), named(notices, v.Notify), named(mdaySounds, v['Sound Profile'])]);
    }));
  }

  function entryOf(kind, key) {
    return (kind === 'alarm' ? state.alarms : state.mdays).find((e) => e.key === key);
  }

  function nextKey(entries) {
    return String(entries.reduce((high, e) => Math.max(high, Number.parseInt(e.key, 10) || 0), 0) + 1);
  }

  function openEditor(kind, entry) {
    const form = $(kind + '-form');
    const v = entry ? entry.values : {};
    const now = state.clock.local;
    const defaults = kind === 'alarm'
      ? { Name: 'Alarm', Use: 1, Repeat: 0, RepeatMask: 0, Hour: Number(now.slice(11, 13)), Minute: Number(now.slice(14, 16)),
          Snooze: 1, 'Sound Profile': 0, RingTonePath: '', RadioChannel: 8750 }
      : { Name: 'Birthday', Year: Number(now.slice(0, 4)), Month: Number(now.slice(5, 7)), Day: Number(now.slice(8, 10)),
          Hour: Number(now.slice(11, 13)), Minute: Number(now.slice(14, 16)), Repeat: 0, Notify: 4, 'Sound Profile': 0, RingTonePath: '' };
    form.elements.key.value = entry ? entry.key : nextKey(kind === 'alarm' ? state.alarms : state.mdays);
    for (const [name, fallback] of Object.entries(defaults)) {
      const value = v[name] === undefined ? fallback : v[name];
      const field = form.elements[name];
      if (!field) continue;
      if (field.type === 'checkbox') field.checked = Boolean(value);
      else field.value = value;
    }
    if (kind === 'alarm') {
      const mask = v.RepeatMask === undefined ? 0 : v.RepeatMask;
      document.querySelectorAll('#alarm-weekdays input').forEach((box, d) => { box.checked = Boolean((mask >> d) & 1); });
    }
    form.hidden = false;
    form.elements.Name.focus();
  }

  // The Clock writes the whole entry in one go and adds 1 to "Changed".
  function editorCommand(kind) {
    const form = $(kind + '-form');
    const f = form.elements;
    const values = [];
    const add = (name, value) => values.push(word(name + '=' + value));
    add('Name', f.Name.value);
    if (kind === 'alarm') {
      let mask = 0;
      document.querySelectorAll('#alarm-weekdays input').forEach((box, d) => { if (box.checked) mask |= 1 << d; });
      add('Use', f.Use.checked ? 1 : 0);
      add('Repeat', f.Repeat.checked ? 1 : 0);
      add('RepeatMask', mask);
      add('Hour', f.Hour.value || 0);
      add('Minute', f.Minute.value || 0);
      add('Snooze', f.Snooze.value);
      add('Sound Profile', f['Sound Profile'].value);
      add('RadioChannel', f.RadioChannel.value || 8750);
    } else {
      for (const name of ['Year', 'Month', 'Day', 'Hour', 'Minute']) add(name, f[name].value || 0);
      add('Repeat', f.Repeat.value);
      add('Notify', f.Notify.value);
      add('Sound Profile', f['Sound Profile'].value);
    }
    if (f.RingTonePath.value) add('RingTonePath', f.RingTonePath.value);
    return (kind === 'alarm' ? 'alarm ' : 'mday ') + word(f.key.value) + ' ' + values.join(' ');
  }

  // ---- the sound -------------------------------------------------------------------
  // A ring through the browser's audio while the phone sounds; browsers
  // allow it only after the person has clicked the page.
  const tone = (() => {
    let context = null;
    let gain = null;
    let oscillator = null;
    let beat = null;
    function stop() {
      if (beat) clearInterval(beat);
      beat = null;
      if (oscillator) oscillator.stop();
      oscillator = null;
    }
    return {
      unlock() {
        if (context) return;
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        context = new Context();
        if (state) this.follow(state.sound);
      },
      follow(sound) {
        if (!context || !sound) { stop(); return; }
        if (oscillator) return;
        gain = context.createGain();
        gain.gain.value = 0;
        gain.connect(context.destination);
        oscillator = context.createOscillator();
        oscillator.frequency.value = sound.sound === '*vibrate*' ? 140 : 880;
        oscillator.connect(gain);
        oscillator.start();
        let on = false;
        beat = setInterval(() => { on = !on; gain.gain.setTargetAtTime(on ? 0.08 : 0, context.currentTime, 0.01); }, 400);
      },
      playing() { return Boolean(oscillator); },
    };
  })();

  // ---- the log -------------------------------------------------------------------------
  // The log view holds a window of the run's lines, never all of them: it
  // starts with the newest, follows new ones while it is scrolled to its
  // end, and fetches earlier (or, after that, later) lines from /lines as it
  // is scrolled to its top (or back down). Lines that arrive are drawn once
  // a frame, together.
  const log = (() => {
    const kWindow = 600;  // lines in the view at most
    const kFetch = 200;   // lines fetched at a time
    let pending = [];
    let scheduled = false;
    let firstShown = 0;   // the numbers of the lines shown; 0: none yet
    let lastShown = 0;
    let newest = 0;       // the newest line the stream has brought
    let detached = false; // later lines than the last shown exist and are not in the view
    let fetching = false;
    const view = () => $('log');

    function item(line) {
      const li = document.createElement('li');
      li.textContent = line.text;
      li.dataset.n = String(line.n);
      if (line.error) li.className = 'error';
      else if (line.text.startsWith('[')) li.className = 'trace';
      return li;
    }
    function atEnd() {
      const v = view();
      return v.scrollTop + v.clientHeight >= v.scrollHeight - 4;
    }
    function trimTop() {
      const v = view();
      while (v.childElementCount > kWindow) v.firstElementChild.remove();
      firstShown = v.firstElementChild ? Number(v.firstElementChild.dataset.n) : 0;
    }
    function trimBottom() {
      const v = view();
      let trimmed = false;
      while (v.childElementCount > kWindow) { v.lastElementChild.remove(); trimmed = true; }
      lastShown = v.lastElementChild ? Number(v.lastElementChild.dataset.n) : 0;
      if (trimmed) setDetached(true);
    }
    function setDetached(on) {
      detached = on;
      $('log-latest').hidden = !on;
    }
    function append(lines) {
      const fresh = lines.filter((line) => line.n > lastShown);
      if (!fresh.length) return;
      const v = view();
      const follow = atEnd();
      const fragment = document.createDocumentFragment();
      for (const line of fresh) fragment.append(item(line));
      v.append(fragment);
      lastShown = fresh[fresh.length - 1].n;
      if (!firstShown) firstShown = fresh[0].n;
      if (follow) {
        trimTop();
        v.scrollTop = v.scrollHeight;
      } else if (v.childElementCount > kWindow) {
        trimBottom();
      }
    }
    function flush() {
      scheduled = false;
      const lines = pending;
      pending = [];
      if (!detached) append(lines);
    }
    async function fetchLines(before, count) {
      const response = await fetch('/lines?before=' + before + '&count=' + count);
      if (!response.ok) throw new Error('the server answered ' + response.status);
      return response.json();
    }
    async function earlier() {
      if (fetching || !firstShown) return;
      fetching = true;
      try {
        const { lines } = await fetchLines(firstShown, kFetch);
        const older = lines.filter((line) => line.n < firstShown);
        if (older.length) {
          const v = view();
          const height = v.scrollHeight;
          const fragment = document.createDocumentFragment();
          for (const line of older) fragment.append(item(line));
          v.prepend(fragment);
          firstShown = older[0].n;
          v.scrollTop += v.scrollHeight - height;
          trimBottom();
        }
      } catch (e) { /* the view stays as it is; the next scroll asks again */ }
      fetching = false;
    }
    async function later() {
      if (fetching || !detached) return;
      fetching = true;
      try {
        const { lines } = await fetchLines(lastShown + 1 + kFetch, kFetch);
        const v = view();
        const fragment = document.createDocumentFragment();
        const newer = lines.filter((line) => line.n > lastShown);
        for (const line of newer) fragment.append(item(line));
        v.append(fragment);
        if (newer.length) lastShown = newer[newer.length - 1].n;
        if (lastShown >= newest || newer.length < kFetch) setDetached(false);
        const height = v.scrollHeight;
        const top = v.scrollTop;
        trimTop();
        v.scrollTop = top - (height - v.scrollHeight);
      } catch (e) { /* as above */ }
      fetching = false;
    }
    async function latest() {
      fetching = true;
      try {
        const { lines } = await fetchLines(newest + 1, kWindow);
        const v = view();
        v.replaceChildren();
        firstShown = lastShown = 0;
        setDetached(false);
        append(lines);
        v.scrollTop = v.scrollHeight;
      } catch (e) { /* as above */ }
      fetching = false;
    }
    return {
      kWindow,
      add(line) {
        newest = Math.max(newest, line.n);
        pending.push(line);
        if (!scheduled) {
          scheduled = true;
          requestAnimationFrame(flush);
        }
      },
      bind() {
        view().addEventListener('scroll', () => {
          const v = view();
          if (v.scrollTop < 40) earlier();
          else if (detached && v.scrollTop + v.clientHeight >= v.scrollHeight - 40) later();
        });
        $('log-latest').addEventListener('click', latest);
      },
      shown: () => ({ first: firstShown, last: lastShown, count: view().childElementCount, detached }),
    };
  })();

  // ---- input ------------------------------------------------------------------------------
  function screenPoint(event) {
    const box = $('screen').getBoundingClientRect();
    const x = Math.min(239, Math.max(0, Math.floor(event.clientX - box.left)));
    const y = Math.min(319, Math.max(0, Math.floor(event.clientY - box.top)));
    return { x, y };
  }

  // A tap goes to the phone's input as a stylus tap (so the action hook's
  // bands apply); on a soft key or a bubble's close box the shell then acts
  // on it as well.
  async function onScreenTap(event) {
    const { x, y } = screenPoint(event);
    if (!(await run('tap ' + x + ' ' + y))) return;
    const top = topBubble();
    if (!top) return;
    const caption = state.screen.caption;
    const menu = state.screen.menu;
    if (y >= state.screen.height - menu) {
      const label = top.softKeys[x < state.screen.width / 2 ? 0 : 1];
      if (label) await run('softkey ' + top.id + ' ' + word(label));
    } else if (y >= caption && y < 2 * caption && x >= state.screen.width - 24) {
      await run('dismiss ' + top.id);
    }
  }

  // The hardware soft keys choose the top bubble's soft key, then reach the
  // phone as key presses (F1 and F2, the phone's soft-key codes).
  async function hardSoftKey(index) {
    const top = topBubble();
    const label = top && top.softKeys[index];
    const chosen = label && (await run('softkey ' + top.id + ' ' + word(label)));
    await run('key ' + (index === 0 ? '0x70' : '0x71'), { quiet: Boolean(chosen) });
  }

  // Delete asks first: the button turns into a question for a few seconds,
  // and only a second click deletes.
  function confirmDelete(button, command) {
    if (button.dataset.confirming === 'true') {
      run(command);
      return;
    }
    button.dataset.confirming = 'true';
    button.textContent = 'Delete? Click again';
    button.classList.add('confirm');
    setTimeout(() => {
      button.dataset.confirming = 'false';
      button.textContent = 'Delete';
      button.classList.remove('confirm');
    }, 4000);
  }

  // The command line's history, as at a shell prompt: up for earlier lines,
  // down for later ones and, past the newest, the line being written.
  const history = (() => {
    const lines = [];
    let at = 0;
    let draft = '';
    return {
      add(line) {
        if (lines[lines.length - 1] !== line) lines.push(line);
        if (lines.length > 200) lines.shift();
        at = lines.length;
      },
      step(by, current) {
        if (at === lines.length) draft = current;
        const next = Math.min(lines.length, Math.max(0, at + by));
        if (next === at) return null;
        at = next;
        return at === lines.length ? draft : lines[at];
      },
    };
  })();

  // The host keyboard presses the phone's keys while no field has the
  // focus: digits and letters, the arrows, Enter as the action key.
  const hostKeys = { ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Enter: 0x0d };
  function onHostKey(e) {
    if (e.ctrlKey || e.altKey || e.metaKey || e.repeat) return;
    const target = e.target;
    if (target.closest && target.closest('input, select, textarea, button, [contenteditable]')) return;
    let code = hostKeys[e.key];
    if (code === undefined && e.key.length === 1 && /^[0-9a-z]$/i.test(e.key)) code = e.key.toUpperCase().charCodeAt(0);
    if (code === undefined) return;
    e.preventDefault();
    run('key 0x' + code.toString(16).padStart(2, '0'));
  }

  function bind() {
    document.addEventListener('pointerdown', () => tone.unlock(), { capture: true });
    $('glass').addEventListener('click', onScreenTap);
    $('key-soft1').addEventListener('click', () => hardSoftKey(0));
    $('key-soft2').addEventListener('click', () => hardSoftKey(1));
    $('key-end').addEventListener('click', () => run('key 0x73 system'));
    $('key-power').addEventListener('click', () => run('boot'));
    $('key-press').addEventListener('click', () => {
      const letter = ($('key-letter').value || 'A').toUpperCase();
      const code = letter.charCodeAt(0);
      if (code < 0x30 || code > 0x5a) { showAnswer('a letter or digit key, please', true); return; }
      run('key 0x' + code.toString(16));
    });
    document.querySelectorAll('[data-command]').forEach((b) => b.addEventListener('click', () => run(b.dataset.command)));
    document.querySelectorAll('#pace [data-rate]').forEach((b) => b.addEventListener('click', () => clock({ rate: Number(b.dataset.rate) })));
    $('next-due').addEventListener('click', () => clock({ advance: 'next' }));
    $('settime-form').addEventListener('submit', (e) => {
      e.preventDefault();
      let time = $('settime-time').value;
      if (time.length === 5) time += ':00';
      run('settime ' + $('settime-date').value + ' ' + time);
    });
    $('setzone-form').addEventListener('submit', (e) => {
      e.preventDefault();
      run('setzone ' + word($('setzone-zone').value.trim()));
    });
    $('command-form').addEventListener('submit', (e) => {
      e.preventDefault();
      const line = $('command-line').value;
      if (!line.trim()) return;
      history.add(line);
      $('command-line').value = '';
      run(line);
    });
    $('command-stop').addEventListener('click', () => stopButton.press());
    $('command-line').addEventListener('keydown', (e) => {
      if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return;
      e.preventDefault();
      const line = history.step(e.key === 'ArrowUp' ? -1 : 1, e.target.value);
      if (line !== null) e.target.value = line;
    });
    log.bind();
    // The run's own view: the events view leaves the trace out of what is
    // printed from here on, for the terminal as for the page.
    $('full-trace').disabled = true;
    $('full-trace').addEventListener('change', (e) => run('view ' + (e.target.checked ? 'trace' : 'events')));
    for (const id of ['settime-date', 'settime-time']) $(id).addEventListener('input', () => { setTimeEdited = true; });
    $('settime-form').addEventListener('submit', () => { setTimeEdited = false; });
    document.addEventListener('keydown', onHostKey);

    const days = $('alarm-weekdays');
    weekdayNames.forEach((name) => {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      label.append(box, name);
      days.append(label);
    });
    for (const kind of ['alarm', 'mday']) {
      const form = $(kind + '-form');
      $(kind + '-add').addEventListener('click', () => openEditor(kind, null));
      form.querySelector('[data-cancel]').addEventListener('click', () => { form.hidden = true; });
      form.addEventListener('submit', async (e) => {
        e.preventDefault();
        if (await run(editorCommand(kind))) form.hidden = true;
      });
      $(kind + '-list').addEventListener('click', (e) => {
        const button = e.target.closest('button');
        if (!button) return;
        const key = button.closest('tr').dataset.key;
        if (button.dataset.edit) openEditor(kind, entryOf(kind, key));
        if (button.dataset.delete) confirmDelete(button, kind + ' ' + word(key) + ' delete');
      });
    }
  }

  function connect() {
    const events = new EventSource('/events?tail=' + log.kWindow);
    // While the stream is down the page says so, and the clock no longer
    // claims to run; the browser tries again by itself.
    events.addEventListener('error', () => {
      document.body.classList.add('disconnected');
      $('connection').hidden = false;
      $('connection').textContent = 'disconnected: qvsim --serve has ended or cannot be reached; trying again\u2026';
      $('clock-rate').textContent = 'disconnected';
    });
    events.addEventListener('open', () => {
      document.body.classList.remove('disconnected');
      $('connection').hidden = true;
    });
    events.addEventListener('line', (e) => log.add(JSON.parse(e.data)));
    events.addEventListener('state', (e) => {
      state = JSON.parse(e.data);
      document.body.classList.remove('disconnected');
      $('connection').hidden = true;
      if (state.clock) draw();
    });
  }

  document.addEventListener('DOMContentLoaded', () => {
    bind();
    connect();
  });

  return { word, run, bubbleFrame, tone, state: () => state, log: log.shown, settled: () => inFlight === 0 };
})();
