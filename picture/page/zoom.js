// The drawing's fit to the picture, and the view a person makes of it: the
// wheel, a pinch, a drag and the keys zoom and move it. Both tell the
// drawing its scale.
"use strict";
const Zoom = (() => {
  // Scales the drawings, kept at their own size, to fit the picture, and
  // again whenever the picture's size changes; returns the fit, for a new
  // drawing.
  function fitDrawing(drawing) {
    const picture = document.getElementById("picture");
    const fit = document.getElementById("fit");
    // The drawing is read each time: a page served live puts new ones in.
    function fitToPicture() {
      const svg = fit.querySelector("svg");
      const width = svg.width.baseVal.value;
      const height = svg.height.baseVal.value;
      const unit = width / svg.viewBox.baseVal.width; // pixels to a unit of the drawing, unscaled
      fit.style.width = width + "px";
      fit.style.height = height + "px";
      const [w, h] = [picture.clientWidth, picture.clientHeight];
      const scale = Math.min(w / width, h / height);
      // Centred to whole pixels: the browser composites the drawing's
      // layers at this offset, and a fraction of a pixel blurs every edge.
      const [x, y] = [Math.round((w - width * scale) / 2), Math.round((h - height * scale) / 2)];
      fit.style.transform = `translate(${x}px, ${y}px) scale(${scale})`;
      drawing.setScale("fit", scale * unit);
    }
    fitToPicture();
    new ResizeObserver(fitToPicture).observe(picture);
    return fitToPicture;
  }

  // One view for both drawings, kept across steps: `view`, a scale about the
  // top left corner, then a shift, in screen pixels.
  function makeZoom(drawing, view) {
    const picture = document.getElementById("picture");
    const stage = document.getElementById("stage");
    function apply() {
      stage.style.transform = `translate(${view.x}px, ${view.y}px) scale(${view.scale})`;
      drawing.setScale("zoom", view.scale);
    }
    // Scales by `factor` about the point (px, py) of the picture.
    function zoom(factor, px, py) {
      const scale = Math.max(0.25, Math.min(40, view.scale * factor));
      const ratio = scale / view.scale;
      view.x = px - (px - view.x) * ratio;
      view.y = py - (py - view.y) * ratio;
      view.scale = scale;
      apply();
    }
    function zoomAtCentre(factor) {
      zoom(factor, picture.clientWidth / 2, picture.clientHeight / 2);
    }
    function reset() {
      Object.assign(view, { scale: 1, x: 0, y: 0 });
      apply();
    }
    // Moves the drawing by a tenth of the picture's size in (dx, dy).
    function pan(dx, dy) {
      view.x += (dx * picture.clientWidth) / 10;
      view.y += (dy * picture.clientHeight) / 10;
      apply();
    }
    // The wheel turned towards the person (deltaY > 0) zooms out.
    picture.addEventListener(
      "wheel",
      (event) => {
        event.preventDefault();
        const box = picture.getBoundingClientRect();
        zoom(Math.exp(-event.deltaY / 300), event.clientX - box.left, event.clientY - box.top);
      },
      { passive: false },
    );
    // One pointer drags; two pinch, about their midpoint.
    const pointers = new Map();
    const spread = () => {
      const [a, b] = [...pointers.values()];
      return { distance: Math.hypot(a.x - b.x, a.y - b.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
    };
    picture.addEventListener("pointerdown", (event) => {
      picture.setPointerCapture(event.pointerId);
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    });
    picture.addEventListener("pointermove", (event) => {
      const previous = pointers.get(event.pointerId);
      if (previous === undefined) return;
      const before = pointers.size === 2 ? spread() : null;
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (before !== null) {
        const now = spread();
        const box = picture.getBoundingClientRect();
        if (before.distance > 0)
          zoom(now.distance / before.distance, now.x - box.left, now.y - box.top);
      } else if (pointers.size === 1) {
        view.x += event.clientX - previous.x;
        view.y += event.clientY - previous.y;
        apply();
      }
    });
    for (const type of ["pointerup", "pointercancel"])
      picture.addEventListener(type, (event) => pointers.delete(event.pointerId));
    return { zoomAtCentre, reset, pan };
  }

  return { fitDrawing, makeZoom };
})();
