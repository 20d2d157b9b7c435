#!/usr/bin/env node
// The page in a real browser: Debian's chromium driven by playwright-core,
// the page served from 127.0.0.1 by a static server of this test's own.
// The example opened through the file input and through the example
// button, its downloaded report against examples/hantan.out byte for byte,
// the hydrograph, faulty files' failures in words with line and column,
// the keyboard alone and a phone-sized screen; every request the page makes
// stays on 127.0.0.1.
//
//   cd tests/web && npm ci     # playwright-core, no browser of its own
//   node tests/web/browser_test.js --page build-wasm/web \
//     [--chromium /usr/bin/chromium] [--screenshot docs/web.png]
//
// Without --chromium, KAJIYAMA_CHROMIUM or the first of chromium,
// chromium-browser and google-chrome on PATH.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const SOURCE = path.resolve(__dirname, '..', '..');
const EXAMPLE_INPUT = path.join(SOURCE, 'examples', 'hantan.dat');
const EXAMPLE_REPORT = path.join(SOURCE, 'examples', 'hantan.out');
const DESKTOP = { width: 1200, height: 1400 };
const PHONE = { width: 390, height: 844 };

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i].replace(/^--/, '');
    if (!['page', 'chromium', 'screenshot'].includes(name) ||
        i + 1 >= argv.length) {
      console.error('usage: browser_test.js --page DIR [--chromium PROGRAM] ' +
                    '[--screenshot PNG]');
      process.exit(2);
    }
    options[name] = path.resolve(argv[++i]);
  }
  if (!options.page) {
    console.error('browser_test.js: --page DIR is needed');
    process.exit(2);
  }
  options.chromium = options.chromium || process.env.KAJIYAMA_CHROMIUM ||
                     findOnPath(['chromium', 'chromium-browser',
                                 'google-chrome']);
  return options;
}

function findOnPath(names) {
  for (const directory of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(directory, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
};

// The files of `root` over HTTP on 127.0.0.1, on a port of the system's
// choosing; nothing outside `root`.
function serve(root) {
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    let name = decodeURIComponent(pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (request.method !== 'GET' || !file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

const options = parseArguments(process.argv.slice(2));

describe('the page in chromium', () => {
  let chromium;
  let server;
  let origin;
  let profile;
  let context;
  const requests = [];
  const pageErrors = [];

  before(async () => {
    try {
      ({ chromium } = require('playwright-core'));
    } catch (error) {
      throw new Error('playwright-core is missing: run `npm ci` in ' +
                      `${__dirname} (${error.message})`);
    }
    assert.ok(options.chromium,
              'no chromium on PATH: install it (tools/install-deps.sh ' +
              'chromium) or name it with --chromium or KAJIYAMA_CHROMIUM');
    assert.ok(fs.existsSync(path.join(options.page, 'index.html')),
              `${options.page} holds no index.html: build the wasm preset`);
    server = await serve(options.page);
    origin = `http://127.0.0.1:${server.address().port}`;
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kajiyama-chromium-'));
    // No outside host is looked up or reached: every name but 127.0.0.1
    // fails to resolve, and the browser's own background traffic is off.
    context = await chromium.launchPersistentContext(profile, {
      executablePath: options.chromium,
      headless: true,
      acceptDownloads: true,
      viewport: DESKTOP,
      args: [
        '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
        '--disable-background-networking', '--disable-component-update',
        '--disable-sync', '--no-first-run', '--disable-quic', '--disable-gpu',
      ],
    });
    context.on('request', (request) => requests.push(request.url()));
  });

  after(async () => {
    if (context) await context.close();
    if (server) await new Promise((resolve) => server.close(resolve));
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
  });

  // A fresh page with the engine loaded.
  async function openPage(viewport = DESKTOP) {
    const page = await context.newPage();
    await page.setViewportSize(viewport);
    page.on('pageerror', (error) => pageErrors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') pageErrors.push(message.text());
    });
    await page.goto(`${origin}/index.html`);
    await page.locator('#status').filter({ hasText: /^Ready/ }).waitFor();
    return page;
  }

  async function runFile(page, name, bytes) {
    await page.locator('#file').setInputFiles(
        { name, mimeType: 'application/octet-stream', buffer: bytes });
    await page.locator('#status')
        .filter({ hasText: new RegExp(`^${name}: the run`) }).waitFor();
  }

  async function download(page, linkName) {
    const [file] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('link', { name: linkName }).click(),
    ]);
    return { name: file.suggestedFilename(),
             bytes: fs.readFileSync(await file.path()) };
  }

  // The report, the downloads, the hydrograph and the report's pages of a
  // complete run of the example.
  async function expectExampleRun(page) {
    assert.equal(await page.locator('#status').textContent(),
                 'hantan.dat: the run is complete (exit status 0).');
    assert.equal(await page.locator('#problems').isHidden(), true);
    const report = await download(page, 'Report hantan.out');
    assert.equal(report.name, 'hantan.out');
    assert.ok(report.bytes.equals(fs.readFileSync(EXAMPLE_REPORT)),
              'the downloaded report differs from examples/hantan.out');

    assert.deepEqual(
        await page.locator('#download-list a').evaluateAll(
            (links) => links.map((link) => link.download)),
        ['hantan.out', 'hantan.stations.csv', 'hantan.runoff.csv',
         'hantan.summary.csv', 'hantan.annual.csv', 'hantan.json',
         'hantan.svg']);
    const svg = await download(page, 'Hydrograph SVG');
    assert.match(svg.bytes.toString('utf8'), /<svg[\s>]/);

    const image = page.locator('#hydrograph-image');
    await image.waitFor({ state: 'visible' });
    await page.waitForFunction(() => {
      const img = document.getElementById('hydrograph-image');
      return img.complete && img.naturalWidth > 0;
    });
    const box = await image.boundingBox();
    assert.ok(box.width > 100 && box.height > 100,
              `the hydrograph is ${box.width}×${box.height}`);

    // One page per section of the report, decoded from EUC-KR.
    const pages = page.locator('#report-pages pre');
    const sections = fs.readFileSync(EXAMPLE_REPORT, 'latin1').split('\f')
        .filter((text) => text.replace(/\r?\n/g, '') !== '');
    assert.equal(await pages.count(), sections.length);
    assert.match(await pages.first().textContent(),
                 /STATION 1 : CHEORWON \(철원\)/);
    assert.match(await page.locator('#console-text').textContent(),
                 /KAJIYAMA\(梶山\)式에 依한 /);
  }

  test('the example through the file input gives the report byte for byte',
       async () => {
    const page = await openPage();
    assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
    await runFile(page, 'hantan.dat', fs.readFileSync(EXAMPLE_INPUT));
    await expectExampleRun(page);
    if (options.screenshot) {
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.screenshot({ path: options.screenshot });
    }
    await page.close();
  });

  test('the example button runs the bundled example', async () => {
    const page = await openPage();
    await page.getByRole('button', { name: /Run the example/ }).click();
    await page.locator('#status').filter({ hasText: /^hantan.dat: / })
        .waitFor();
    await expectExampleRun(page);
    await page.close();
  });

  // Faulty files: what the page says, with line and column in words.
  const example = fs.readFileSync(EXAMPLE_INPUT, 'latin1');
  const faults = [
    {
      what: 'a letter in a rainfall',
      name: 'faulty.dat',
      bytes: Buffer.from(example.replace('HT-01     1983    7.8',
                                         'HT-01     1983    7.X'), 'latin1'),
      failure: 'The run failed in faulty.dat, line 9, column 16: F6103 ' +
               'invalid REAL in the year row of station 1 (CHEORWON 철원)',
      findings: ['Error in faulty.dat, line 9, column 16: F6103 invalid ' +
                 'REAL in month 1 of year row 3 of station block 1: `7.X`'],
    },
    {
      what: 'a file that is no input data file',
      name: 'notes.txt',
      bytes: Buffer.from('kajiyama\nthis is no input\n'),
      failure: 'The run failed in notes.txt, line 2, column 1: F6101 ' +
               'invalid INTEGER in the watershed area record',
      findings: [
        'Error in notes.txt, line 2, column 1: F6101 invalid INTEGER in the ' +
            'watershed number: `this`',
        'Error in notes.txt, line 3, column 1: F6501 end of file ' +
            'encountered: the file ends where the heading record of ' +
            'station block 1 is due',
      ],
    },
  ];
  for (const fault of faults) {
    test(`the failure of ${fault.what} in words`, async () => {
      const page = await openPage();
      await runFile(page, fault.name, fault.bytes);
      assert.equal(await page.locator('#status').textContent(),
                   `${fault.name}: the run failed (exit status 1).`);
      await page.locator('#problems').waitFor({ state: 'visible' });
      assert.equal(await page.getByRole('alert').textContent(),
                   fault.failure);
      assert.deepEqual(await page.locator('#findings li').allTextContents(),
                       fault.findings);
      assert.equal(await page.locator('#hydrograph').isHidden(), true);
      await page.close();
    });
  }

  // What has the focus, and whether it is shown.
  const focused = (page) => page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return {
      id: element.id, text: element.textContent.trim(),
      visible: element.matches(':focus-visible'),
      outline: `${style.outlineStyle} ${style.outlineWidth}`,
    };
  });

  // Tab first reaches the file chooser's button, and the key opens it.
  async function chooseWithKey(key) {
    const page = await openPage();
    // Asked for first, so that the chooser is caught once the key opens it.
    const chooserOpened = page.waitForEvent('filechooser');
    await page.keyboard.press('Tab');
    const now = await focused(page);
    assert.equal(now.id, 'choose');
    assert.ok(now.visible, 'the focus is not shown');
    assert.equal(now.outline, 'solid 3px');
    await page.keyboard.press(key);
    await (await chooserOpened).setFiles(EXAMPLE_INPUT);
    await page.locator('#status').filter({ hasText: /^hantan.dat: / })
        .waitFor();
    return page;
  }

  test('Space on the file chooser\'s button opens it', async () => {
    await (await chooseWithKey('Space')).close();
  });

  test('the keyboard alone reaches and works every control', async () => {
    // Each on a page of its own: the browser opens one chooser at a time.
    const page = await chooseWithKey('Enter');
    let now;

    await page.keyboard.press('Tab');
    now = await focused(page);
    assert.equal(now.id, 'example');
    assert.ok(now.visible && now.outline === 'solid 3px');
    await page.locator('#status').evaluate((status) => {
      status.textContent = '';
    });
    await page.keyboard.press('Space');
    await page.locator('#status').filter({ hasText: /^hantan.dat: / })
        .waitFor();

    // On to the downloads; Enter saves the report.
    await page.keyboard.press('Tab');
    now = await focused(page);
    assert.equal(now.text, 'Report hantan.out');
    assert.ok(now.visible && now.outline === 'solid 3px');
    const [file] = await Promise.all([page.waitForEvent('download'),
                                      page.keyboard.press('Enter')]);
    assert.ok(fs.readFileSync(await file.path())
                  .equals(fs.readFileSync(EXAMPLE_REPORT)));
    const rest = [];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press('Tab');
      rest.push((await focused(page)).text);
    }
    assert.deepEqual(rest, ['Stations CSV', 'Runoff CSV', 'Summary CSV',
                            'Annual CSV', 'Results JSON', 'Hydrograph SVG']);
    // The console and each report page scroll from the keyboard too.
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).id, 'console-text');
    await page.keyboard.press('Tab');
    assert.match((await focused(page)).text, /STATION 1 : CHEORWON/);
    await page.close();
  });

  test('a phone-sized screen: no sideways scrolling, controls in reach',
       async () => {
    const page = await openPage(PHONE);
    assert.match(await page.locator('meta[name=viewport]')
                     .getAttribute('content'), /width=device-width/);
    const noSidewaysScroll = async () => {
      const widths = await page.evaluate(() => ({
        document: document.documentElement.scrollWidth,
        body: document.body.scrollWidth,
        view: document.documentElement.clientWidth,
      }));
      assert.ok(widths.document <= widths.view && widths.body <= widths.view,
                `the page is ${widths.document} wide on a ${widths.view} ` +
                'screen');
    };
    await noSidewaysScroll();
    for (const control of ['#choose', '#example']) {
      const box = await page.locator(control).boundingBox();
      assert.ok(box.x >= 0 && box.x + box.width <= PHONE.width &&
                box.height >= 24, `${control} is at ${JSON.stringify(box)}`);
    }
    await page.locator('#example').click();
    await page.locator('#status').filter({ hasText: /^hantan.dat: / })
        .waitFor();
    await noSidewaysScroll();
    for (const selector of ['#download-list a', '#hydrograph-image', 'pre']) {
      for (const box of await page.locator(selector).evaluateAll(
               (elements) => elements.map((element) => {
                 const rect = element.getBoundingClientRect();
                 return { left: rect.left, right: rect.right };
               }))) {
        assert.ok(box.left >= 0 && box.right <= PHONE.width,
                  `${selector} reaches from ${box.left} to ${box.right}`);
      }
    }
    // The report's wide lines scroll inside their page.
    const page1 = page.locator('#report-pages pre').first();
    assert.ok(await page1.evaluate((pre) => pre.scrollWidth > pre.clientWidth));
    const report = await download(page, 'Report hantan.out');
    assert.ok(report.bytes.equals(fs.readFileSync(EXAMPLE_REPORT)));
    await page.close();
  });

  test('nothing leaves 127.0.0.1, and the page raised no error', () => {
    assert.ok(requests.length > 0);
    for (const url of requests) {
      assert.ok(url.startsWith(`${origin}/`) || url.startsWith('blob:') ||
                url.startsWith('data:'), `the page asked for ${url}`);
    }
    assert.deepEqual(pageErrors, []);
  });
});
