/* The compiler's differential corpus: Arrays and pointers: a sort, a walk, differences */
#define out printf
void sort(int *a, int n) {
    int i; int j; int t;
    for (i = 0; i < n; i++)
        for (j = 0; j + 1 < n - i; j++)
            if (a[j] > a[j + 1]) { t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; }
}
int data[8] = {5, -3, 9, 0, 12, 7, -8, 1};
void program(void) {
    int i; int *p; int *end;
    sort(data, 8);
    for (i = 0; i < 8; i++) out("%d ", data[i]);
    p = data; end = data + 8; i = 0;
    while (p < end) { i += *p; p++; }
    out("\n%d %d %d\n", i, (int)(end - data), (int)(&data[6] - &data[2]));
}
int main(void) { program(); return 0; }
