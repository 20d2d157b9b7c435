#!/usr/bin/env node
// The WebAssembly engine under Node.js against the native programs, byte
// for byte. For each input data file (or every file under a directory):
//   - the report, standard output, standard error and exit status of
//     kajiyama-web's run() against build/kajiyama answered with the same two
//     names (printf 'IN\nOUT\n' | kajiyama, in a scratch directory);
//   - with --batch, its CSV tables, JSON and hydrograph against
//     `kajiyama-batch run --csv --json --svg` (one call for many inputs),
//     and check() and run()'s findings against `kajiyama-batch check`.
// The native programs run --jobs at a time (4, or fewer cores).
//
//   node tests/wasm/compare_native.js --module build-wasm/web/kajiyama-web.js \
//     --kajiyama build/kajiyama [--batch build/kajiyama-batch] [--jobs N] \
//     INPUT...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

function parseArguments(argv) {
  const options = { inputs: [], jobs: Math.min(4, os.cpus().length) };
  for (let i = 0; i < argv.length; ++i) {
    const argument = argv[i];
    if (argument === '--module' || argument === '--kajiyama' ||
        argument === '--batch') {
      options[argument.slice(2)] = path.resolve(argv[++i]);
    } else if (argument === '--jobs') {
      options.jobs = Math.max(1, Number.parseInt(argv[++i], 10) || 1);
    } else {
      options.inputs.push(argument);
    }
  }
  if (!options.module || !options.kajiyama || options.inputs.length === 0) {
    console.error('usage: compare_native.js --module JS --kajiyama PROGRAM ' +
                  '[--batch PROGRAM] [--jobs N] INPUT...');
    process.exit(2);
  }
  return options;
}

function inputFiles(inputs) {
  const files = [];
  const walk = (name) => {
    if (fs.statSync(name).isDirectory()) {
      for (const entry of fs.readdirSync(name).sort()) {
        walk(path.join(name, entry));
      }
    } else {
      files.push(name);
    }
  };
  inputs.forEach(walk);
  return files;
}

function readOrEmpty(file) {
  try {
    return fs.readFileSync(file);
  } catch (error) {
    if (error.code === 'ENOENT') return Buffer.alloc(0);
    throw error;
  }
}

// Runs `program`; its standard output, standard error and exit status.
function runProgram(program, args, { cwd, input = '' }) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { cwd });
    const stdout = [];
    const stderr = [];
    child.stdout.on('data', (chunk) => stdout.push(chunk));
    child.stderr.on('data', (chunk) => stderr.push(chunk));
    child.on('error', reject);
    child.on('close', (status) => resolve({
      stdout: Buffer.concat(stdout), stderr: Buffer.concat(stderr), status,
    }));
    child.stdin.on('error', () => {});  // a program that reads no input
    child.stdin.end(input);
  });
}

// `work` on each item, `jobs` at a time.
async function eachAtOnce(items, jobs, work) {
  let next = 0;
  const worker = async () => {
    while (next < items.length) await work(items[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(jobs, items.length) },
                               worker));
}

// Where two byte strings first differ, for the message.
function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  let at = 0;
  while (at < length && a[at] === b[at]) ++at;
  const show = (bytes) =>
    JSON.stringify(Buffer.from(bytes.slice(Math.max(0, at - 20), at + 20))
                       .toString('latin1'));
  return `at byte ${at} (lengths ${a.length} and ${b.length}): ` +
         `${show(a)} vs ${show(b)}`;
}

function compareBytes(problems, what, wasm, native) {
  const a = Buffer.from(wasm);
  const b = Buffer.from(native);
  if (!a.equals(b)) problems.push(`${what} differs ${firstDifference(a, b)}`);
}

const BATCH_FILES = [['stationsCsv', '.stations.csv'],
                     ['runoffCsv', '.runoff.csv'],
                     ['summaryCsv', '.summary.csv'],
                     ['annualCsv', '.annual.csv'],
                     ['json', '.json'], ['svg', '.svg']];

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const createKajiyama = require(options.module);
  const kajiyama = await createKajiyama();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kajiyama-wasm-'));
  try {
    // Each input in a directory of its own for the console program. For
    // kajiyama-batch, which writes beside its input and names the input in
    // its JSON as it was given, the inputs are put in as few directories as
    // their names allow: no name there is the name of another's input or
    // of a file the batch writes for another.
    const groups = [];
    const cases = inputFiles(options.inputs).map((file, index) => {
      const bytes = fs.readFileSync(file);
      const run = kajiyama.run(path.basename(file), bytes);
      const checked = kajiyama.check(path.basename(file), bytes);
      const stem = path.parse(run.inputName).name;
      const where = path.join(scratch, 'console', String(index));
      fs.mkdirSync(where, { recursive: true });
      fs.writeFileSync(path.join(where, run.inputName), bytes);
      const item = { file, run, checked, stem, where, problems: [] };
      // The batch names a report <stem>.out beside its input, which for an
      // input called *.out is the input itself; the page names it otherwise.
      if (options.batch && `${stem}.out` === run.reportName) {
        const names = [run.inputName, `${stem}.out`,
                       ...BATCH_FILES.map(([, suffix]) => stem + suffix)];
        let group = groups.find(
            (candidate) => names.every((name) => !candidate.names.has(name)));
        if (!group) {
          group = { where: path.join(scratch, 'batch', String(groups.length)),
                    names: new Set(), items: [] };
          fs.mkdirSync(group.where, { recursive: true });
          groups.push(group);
        }
        names.forEach((name) => group.names.add(name));
        group.items.push(item);
        item.batchWhere = group.where;
        fs.writeFileSync(path.join(group.where, run.inputName), bytes);
      }
      return item;
    });

    await eachAtOnce(cases, options.jobs, async (item) => {
      const { run, problems } = item;
      const cwd = item.where;
      const native = await runProgram(options.kajiyama, [], {
        cwd, input: `${run.inputName}\n${run.reportName}\n`,
      });
      compareBytes(problems, 'report', run.report,
                   readOrEmpty(path.join(cwd, run.reportName)));
      compareBytes(problems, 'standard output', run.output, native.stdout);
      compareBytes(problems, 'standard error', run.error, native.stderr);
      if (run.status !== native.status) {
        problems.push(`status ${run.status}, native ${native.status}`);
      }
      if (item.batchWhere) {
        const check = await runProgram(options.batch,
                                       ['check', run.inputName],
                                       { cwd: item.batchWhere });
        const nativeFindings = Buffer.concat([check.stdout, check.stderr]);
        const text = (findings) =>
          Buffer.from(findings.map((finding) => finding.formatted).join(''));
        compareBytes(problems, 'check', text(item.checked), nativeFindings);
        compareBytes(problems, 'run\'s findings', text(run.findings),
                     nativeFindings);
      }
    });

    for (const group of groups) {
      await runProgram(options.batch, [
        'run', '--csv', '--json', '--svg', '-q', '-j', String(options.jobs),
        ...group.items.map((item) => item.run.inputName),
      ], { cwd: group.where });
      for (const item of group.items) {
        for (const [key, suffix] of BATCH_FILES) {
          compareBytes(item.problems, suffix, item.run[key],
                       readOrEmpty(path.join(group.where, item.stem + suffix)));
        }
      }
    }

    let failed = 0;
    for (const item of cases) {
      if (item.problems.length === 0) continue;
      ++failed;
      console.log(`${item.file}:`);
      for (const problem of item.problems) console.log(`  ${problem}`);
    }
    console.log(`${cases.length - failed} of ${cases.length} inputs ` +
                'give the native bytes');
    process.exitCode = failed === 0 && cases.length > 0 ? 0 : 1;
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
