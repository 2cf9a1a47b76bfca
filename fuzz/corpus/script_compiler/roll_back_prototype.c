/* Declares struct point, then text in which struct box runs into a loop that fills an array of
   boxes and sums their corners with add, followed by calls to width and out and a top-level call
   of program. */
struct point { int x; int y; };
struct box { struct point lo
    for (i = 0; i < 3; i++)unsig      boxes[i].low.x = i; boxes[i].low.y = -i;
        boxes[i].high.x = 10 * i + 4; boxes[i].high.y = i * i;
        boxes[i].name[0] = 'a' + i; boxes[i].name[1] = 0;
        total = add(total, boxes[i].high);
    }
    out("%d %d %d %s\n", total.x, total.y, width(&boxes[2]), boxes[1].name);
    out("%d %d\n", (int)sizeof(struct boxle y; } q = {f(struct point));
}
program();
