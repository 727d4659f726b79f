// The office's list of tanks: filters, sorting and paging over the rows the data files hold.
// Every text is set as text, never as markup; links are made of ids and numbers only.
"use strict";
(function () {
  const body = document.body;
  const dueView = body.dataset.view === "due";
  const today = body.dataset.today || "";
  const pageSize = 200;
  // Each row: customer, site, tank, description, last verdict, last complete test, due date,
  // site id, why due.
  const rows = (self.zevoduTanks || []).map(function (r) {
    return {
      customer: String(r[0]), site: String(r[1]), tank: Number(r[2]),
      description: String(r[3]), verdict: String(r[4]), lastComplete: String(r[5]),
      due: String(r[6]), siteId: String(r[7]), reason: String(r[8]),
      customerKey: String(r[0]).toLowerCase(), siteKey: String(r[1]).toLowerCase(),
      descriptionKey: String(r[3]).toLowerCase(), reasonKey: String(r[8]).toLowerCase()
    };
  });
  // The keys compared when sorting, each made once: a filter keeps the order it finds.
  const sortKeys = {
    customer: "customerKey", site: "siteKey", description: "descriptionKey",
    reason: "reasonKey", verdict: "verdict", lastComplete: "lastComplete", due: "due",
    tank: "tank"
  };

  const byId = function (id) { return document.getElementById(id); };
  const table = byId("tanks");
  const tbody = table.tBodies[0];
  const count = byId("count");
  const more = byId("more");
  const inputs = {
    customer: byId("f-customer"), site: byId("f-site"), verdict: byId("f-verdict"),
    due: byId("f-due")
  };
  let sortKey = dueView ? "due" : "site";
  let sortUp = true;
  let matching = [];
  let shown = 0;

  function dayNumber(date) {
    const t = Date.parse(date + "T00:00:00Z");
    return isNaN(t) ? NaN : Math.round(t / 86400000);
  }
  const todayNumber = dayNumber(today);
  function daysOverdue(row) {
    const due = dayNumber(row.due);
    return isNaN(due) || isNaN(todayNumber) ? 0 : todayNumber - due;
  }

  function compare(a, b) {
    const key = sortKeys[sortKey];
    const x = a[key];
    const y = b[key];
    return x < y ? -1 : x > y ? 1 : 0;
  }
  function resort() {
    rows.sort(function (a, b) {
      const first = compare(a, b);
      if (first !== 0) {
        return sortUp ? first : -first;
      }
      return a.siteKey < b.siteKey ? -1 : a.siteKey > b.siteKey ? 1 : a.tank - b.tank;
    });
  }

  function verdictCell(word) {
    const cell = document.createElement("td");
    const mark = document.createElement("span");
    const kind = word === "GOOD" ? "good" : word === "" ? "none" : "bad";
    mark.className = "verdict verdict-" + kind;
    mark.textContent = word === "" ? "no test" : word;
    cell.appendChild(mark);
    return cell;
  }
  function textCell(text, className) {
    const cell = document.createElement("td");
    cell.textContent = text;
    if (className) {
      cell.className = className;
    }
    return cell;
  }
  function linkCell(text, href, className) {
    const cell = document.createElement("td");
    if (className) {
      cell.className = className;
    }
    if (href) {
      const link = document.createElement("a");
      link.href = href;
      link.textContent = text;
      cell.appendChild(link);
    } else {
      cell.textContent = text;
    }
    return cell;
  }
  const plainId = /^[0-9a-f]{16}$/;
  function tankHref(row) {
    return plainId.test(row.siteId) && Number.isInteger(row.tank) && row.tank > 0
      ? "tanks/" + row.siteId + "-" + row.tank + ".html" : "";
  }
  function siteHref(row) {
    return plainId.test(row.siteId) ? "sites/" + row.siteId + ".html" : "";
  }

  function rowElement(row) {
    const tr = document.createElement("tr");
    const overdue = daysOverdue(row);
    if (dueView) {
      tr.appendChild(textCell(row.due, "date"));
      tr.appendChild(textCell(String(overdue), "number"));
    }
    tr.appendChild(textCell(row.customer));
    tr.appendChild(linkCell(row.site || "(no site given)", siteHref(row)));
    tr.appendChild(linkCell("Tank " + row.tank, tankHref(row), "date"));
    tr.appendChild(textCell(row.description));
    tr.appendChild(verdictCell(row.verdict));
    tr.appendChild(textCell(row.lastComplete || "none", "date"));
    if (dueView) {
      tr.appendChild(textCell(row.reason));
    } else {
      const due = textCell(row.due, "date");
      if (overdue >= 0) {
        const mark = document.createElement("span");
        mark.className = "due-now";
        mark.textContent = " due";
        due.appendChild(mark);
      }
      tr.appendChild(due);
    }
    return tr;
  }

  function showMore() {
    const end = Math.min(matching.length, shown + pageSize);
    const fragment = document.createDocumentFragment();
    for (let i = shown; i < end; ++i) {
      fragment.appendChild(rowElement(matching[i]));
    }
    tbody.appendChild(fragment);
    shown = end;
    more.hidden = shown >= matching.length;
    count.textContent = (matching.length === rows.length && !dueView
      ? rows.length + (rows.length === 1 ? " tank" : " tanks")
      : matching.length + " of " + rows.length + " tanks") +
      (shown < matching.length ? "; the first " + shown + " shown" : "");
  }

  function apply() {
    const customer = inputs.customer.value.trim().toLowerCase();
    const site = inputs.site.value.trim().toLowerCase();
    const verdict = inputs.verdict.value;
    const dueBy = inputs.due.value;
    matching = rows.filter(function (row) {
      return (customer === "" || row.customerKey.indexOf(customer) >= 0) &&
        (site === "" || row.siteKey.indexOf(site) >= 0) &&
        (verdict === "" || (verdict === "none" ? row.verdict === "" : row.verdict === verdict)) &&
        (dueBy === "" || row.due <= dueBy);
    });
    tbody.textContent = "";
    shown = 0;
    showMore();
  }

  const headings = table.tHead.querySelectorAll("th[data-sort]");
  function markSorted() {
    headings.forEach(function (th) {
      th.setAttribute("aria-sort", th.dataset.sort === sortKey
        ? (sortUp ? "ascending" : "descending") : "none");
    });
  }
  headings.forEach(function (th) {
    th.querySelector("button").addEventListener("click", function () {
      if (sortKey === th.dataset.sort) {
        sortUp = !sortUp;
      } else {
        sortKey = th.dataset.sort;
        sortUp = true;
      }
      markSorted();
      resort();
      apply();
    });
  });
  Object.keys(inputs).forEach(function (name) {
    inputs[name].addEventListener(name === "verdict" ? "change" : "input", apply);
  });
  more.addEventListener("click", showMore);
  if (dueView && today !== "") {
    inputs.due.value = today;
  }
  byId("filters").hidden = false;
  markSorted();
  resort();
  apply();
})();
