#!/usr/bin/env node
// The WebAssembly engine under Node.js against the native programs, byte
// for byte. For each input data file (or every file under a directory):
//   - the report, standard output, standard error and exit status of
//     kajiyama-web's run() against build/kajiyama answered with the same two
//     names (printf 'IN\nOUT\n' | kajiyama, in a scratch directory);
//   - with --batch, its CSV tables, JSON and hydrograph against
//     `kajiyama-batch run --csv --json --svg`, and check() against
//     `kajiyama-batch check`.
//
//   node tests/wasm/compare_native.js --module build-wasm/web/kajiyama-web.js \
//     --kajiyama build/kajiyama [--batch build/kajiyama-batch] INPUT...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

function parseArguments(argv) {
  const options = { inputs: [] };
  for (let i = 0; i < argv.length; ++i) {
    const argument = argv[i];
    if (argument === '--module' || argument === '--kajiyama' ||
        argument === '--batch') {
      options[argument.slice(2)] = path.resolve(argv[++i]);
    } else {
      options.inputs.push(argument);
    }
  }
  if (!options.module || !options.kajiyama || options.inputs.length === 0) {
    console.error('usage: compare_native.js --module JS --kajiyama PROGRAM ' +
                  '[--batch PROGRAM] INPUT...');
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

function compareOne(kajiyama, options, file) {
  const bytes = fs.readFileSync(file);
  const run = kajiyama.run(path.basename(file), bytes);
  const problems = [];
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kajiyama-wasm-'));
  try {
    fs.writeFileSync(path.join(scratch, run.inputName), bytes);
    const native = spawnSync(options.kajiyama, [], {
      cwd: scratch,
      input: `${run.inputName}\n${run.reportName}\n`,
    });
    compareBytes(problems, 'report', run.report,
                 readOrEmpty(path.join(scratch, run.reportName)));
    compareBytes(problems, 'standard output', run.output, native.stdout);
    compareBytes(problems, 'standard error', run.error, native.stderr);
    if (run.status !== native.status) {
      problems.push(`status ${run.status}, native ${native.status}`);
    }
    // The batch names a report <stem>.out beside its input, which for an
    // input called *.out is the input itself; the page names it otherwise.
    const stem = path.parse(run.inputName).name;
    if (options.batch && `${stem}.out` === run.reportName) {
      fs.rmSync(path.join(scratch, run.reportName), { force: true });
      spawnSync(options.batch, ['run', '--csv', '--json', '--svg', '-q',
                                '-j', '1', run.inputName],
                { cwd: scratch });
      for (const [key, suffix] of [['stationsCsv', '.stations.csv'],
                                   ['runoffCsv', '.runoff.csv'],
                                   ['summaryCsv', '.summary.csv'],
                                   ['annualCsv', '.annual.csv'],
                                   ['json', '.json'], ['svg', '.svg']]) {
        compareBytes(problems, suffix, run[key],
                     readOrEmpty(path.join(scratch, stem + suffix)));
      }
      const check = spawnSync(options.batch, ['check', run.inputName],
                              { cwd: scratch });
      const findings = kajiyama.check(path.basename(file), bytes);
      compareBytes(problems, 'check',
                   Buffer.from(findings.map((f) => f.formatted).join('')),
                   Buffer.concat([check.stdout, check.stderr]));
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  return problems;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const createKajiyama = require(options.module);
  const kajiyama = await createKajiyama();
  const files = inputFiles(options.inputs);
  let failed = 0;
  for (const file of files) {
    const problems = compareOne(kajiyama, options, file);
    if (problems.length > 0) {
      ++failed;
      console.log(`${file}:`);
      for (const problem of problems) console.log(`  ${problem}`);
    }
  }
  console.log(`${files.length - failed} of ${files.length} inputs ` +
              'give the native bytes');
  process.exit(failed === 0 && files.length > 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
