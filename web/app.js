// The page: reads the chosen file in the browser, runs it in the engine
// (kajiyama-web.js) and shows and offers for download what the run gave.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const euckr = new TextDecoder('euc-kr');
  const utf8 = new TextDecoder('utf-8');
  let engine = null;
  let downloadUrls = [];

  function setStatus(text) { $('status').textContent = text; }

  function where(message) {
    let place = message.file;
    if (message.line > 0) place += `, line ${message.line}`;
    if (message.column > 0) place += `, column ${message.column}`;
    return place;
  }

  function addDownload(label, fileName, bytes, type) {
    if (bytes.length === 0) return;
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    downloadUrls.push(url);
    const link = document.createElement('a');
    link.className = 'button';
    link.href = url;
    link.download = fileName;
    link.textContent = label;
    const item = document.createElement('li');
    item.appendChild(link);
    $('download-list').appendChild(item);
  }

  function showReport(bytes) {
    const pages = $('report-pages');
    pages.textContent = '';
    // Each section of the report starts with a form feed.
    const sections = euckr.decode(bytes).split('\f')
                         .filter((text) => text.replace(/\r?\n/g, '') !== '');
    sections.forEach((text, index) => {
      const page = document.createElement('section');
      page.className = 'page';
      const heading = document.createElement('h3');
      heading.textContent = `Page ${index + 1} of ${sections.length}`;
      const pre = document.createElement('pre');
      pre.tabIndex = 0;
      pre.textContent = text.replace(/\r\n/g, '\n').replace(/^\n+/, '');
      page.append(heading, pre);
      pages.appendChild(page);
    });
    $('report').hidden = sections.length === 0;
  }

  function showProblems(run, findings) {
    const list = $('findings');
    list.textContent = '';
    let failure = '';
    if (run.status !== 0) {
      const first = run.messages[0];
      failure = first
        ? `The run failed in ${where(first)}: ${first.text}`
        : `The run ended with exit status ${run.status}.`;
    }
    $('failure').textContent = failure;
    for (const finding of findings) {
      const item = document.createElement('li');
      item.className = finding.severity;
      item.textContent =
          `${finding.severity === 'error' ? 'Error' : 'Warning'} in ` +
          `${where(finding)}: ${finding.text}`;
      list.appendChild(item);
    }
    $('problems').hidden = failure === '' && findings.length === 0;
  }

  function runBytes(name, bytes) {
    if (!engine) return;
    for (const url of downloadUrls) URL.revokeObjectURL(url);
    downloadUrls = [];
    $('download-list').textContent = '';
    const run = engine.run(name, bytes);
    showProblems(run, run.findings);

    const stem = run.reportName.replace(/\.out$/, '');
    addDownload(`Report ${run.reportName}`, run.reportName, run.report,
                'application/octet-stream');
    addDownload('Stations CSV', `${stem}.stations.csv`, run.stationsCsv,
                'text/csv');
    addDownload('Runoff CSV', `${stem}.runoff.csv`, run.runoffCsv, 'text/csv');
    addDownload('Summary CSV', `${stem}.summary.csv`, run.summaryCsv,
                'text/csv');
    addDownload('Annual CSV', `${stem}.annual.csv`, run.annualCsv, 'text/csv');
    addDownload('Results JSON', `${stem}.json`, run.json, 'application/json');
    addDownload('Hydrograph SVG', `${stem}.svg`, run.svg, 'image/svg+xml');
    $('downloads').hidden = $('download-list').children.length === 0;

    const image = $('hydrograph-image');
    if (run.svg.length > 0) {
      image.src = URL.createObjectURL(
          new Blob([run.svg], { type: 'image/svg+xml' }));
      downloadUrls.push(image.src);
      $('hydrograph').hidden = false;
    } else {
      image.removeAttribute('src');
      $('hydrograph').hidden = true;
    }

    $('console-text').textContent =
        (euckr.decode(run.output) + euckr.decode(run.error))
            .replace(/\r\n/g, '\n');
    $('console').hidden = false;
    showReport(run.report);
    setStatus(run.status === 0
      ? `${name}: the run is complete (exit status 0).`
      : `${name}: the run failed (exit status ${run.status}).`);
  }

  function openFile(file) {
    if (!file) return;
    setStatus(`Reading ${file.name}…`);
    file.arrayBuffer().then(
      (buffer) => runBytes(file.name, new Uint8Array(buffer)),
      (error) => setStatus(`${file.name} could not be read: ${error.message}`));
  }

  $('file').addEventListener('change', (event) => {
    openFile(event.target.files[0]);
    event.target.value = '';
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    openFile(event.dataTransfer.files[0]);
  });
  // A button, so that the keyboard reaches it and Enter or Space opens the
  // file chooser.
  $('choose').addEventListener('click', () => $('file').click());
  $('example').addEventListener('click', () => {
    const example = window.KAJIYAMA_EXAMPLE;
    const bytes = Uint8Array.from(atob(example.base64), (c) => c.charCodeAt(0));
    runBytes(example.name, bytes);
  });

  $('choose').disabled = true;
  $('example').disabled = true;
  createKajiyama().then((module) => {
    engine = module;
    $('choose').disabled = false;
    $('example').disabled = false;
    setStatus('Ready: choose or drop an input data file.');
  }, (error) => setStatus(`The engine could not be loaded: ${error}`));
})();
