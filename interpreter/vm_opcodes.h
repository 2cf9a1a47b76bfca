// The virtual machine's instruction set: every opcode, its number and what it
// does, in one place. The enum, the name table and the dispatch table are all
// generated from TVK_OPCODES, so they cannot drift apart.
//
// Notation: top is the top stack cell, below the cell under it; "pop" lowers
// the top index by one. "operand" is the instruction's immediate value, "aux"
// its auxiliary word, "ext" its extension word. Jump distances count from the
// jumping instruction. The _imm forms (682-799) replace "bump 1, const, op"
// and skip the two instructions they absorbed; the _imm_pop forms (800-917)
// replace "const, op" and skip one. 918-951 fuse the commonest sequences of
// loops (a variable stepped, a variable as the second operand, a comparison
// with a constant and the conditional jump on it); their jump distances count
// from the fused instruction. Fused forms keep every check and message of
// the instructions they replace. 952 reorders the stack for a postfix step
// through an address, which gives the value it read before the step.
#ifndef TVK_INTERPRETER_VM_OPCODES_H
#define TVK_INTERPRETER_VM_OPCODES_H

namespace interp {

// Each X entry gives a number, an identifier and a one-line meaning. The identifier is both pasted
// into op_name and stringified into the name table, so it must be a plain identifier. The enum
// takes each number as written, but the text table takes only the entry's position. Entries must
// therefore stay in numeric order with no gaps from first_opcode to last_opcode, or later names
// and meanings would be reported under the wrong number. Unused slots keep their place with a name
// beginning unused_, which opcode_is_unused depends on.
#define TVK_OPCODES(X) \
  X(400, halt, "run result := top (aux := operand type handle); the run ends") \
  X(401, bump, "top index += operand") \
  X(402, set_jump, "save the jump buffer at the address in top; top := 0") \
  X(403, long_jump, "restore the jump buffer at (top address - integer above top); restored top := that integer or 1") \
  X(404, switch_jump, "jump by the distance of the switch-table case equal to top, else by the default distance") \
  X(405, jump, "pc += operand") \
  X(406, jump_false_int, "if top == 0 jump, else top := 1") \
  X(407, jump_false_long, "if top == 0 jump, else top := 1") \
  X(408, jump_false_double, "if top double == 0 then top := 0 and jump, else top := 1") \
  X(409, jump_false_pointer, "if top address == 0 jump, else top := 1") \
  X(410, jump_false_longlong, "if top == 0 jump, else top := 1") \
  X(411, jump_true_int, "if top != 0 then top := 1 and jump") \
  X(412, jump_true_long, "if top != 0 then top := 1 and jump") \
  X(413, jump_true_double, "if top double != 0 then top := 1 and jump, else top := 0") \
  X(414, jump_true_pointer, "if top address != 0 then top := 1 and jump") \
  X(415, jump_true_longlong, "if top != 0 then top := 1 and jump") \
  X(416, dup, "cell above top := top; top index += operand") \
  X(417, unused_417, "not an instruction (reported when run)") \
  X(418, address_var, "top := checked pointer to variable [ext, operand] of size operand.ep") \
  X(419, index_pointer, "below.p += top * operand; pop") \
  X(420, load_var_char, "top := variable byte, sign-extended") \
  X(421, load_var_uchar, "top := variable byte, zero-extended") \
  X(422, load_var_short, "top := variable 16 bits, sign-extended") \
  X(423, load_var_ushort, "top := variable 16 bits, zero-extended") \
  X(424, load_var_int, "top := variable word") \
  X(425, load_var_uint, "top := variable word") \
  X(426, load_var_long, "top := variable word") \
  X(427, load_var_ulong, "top := variable word") \
  X(428, load_var_longlong, "top := variable word") \
  X(429, load_var_pointer, "top := variable three words") \
  X(430, load_var_unsafe_pointer, "top := unsafe pointer from variable word") \
  X(431, load_var_float, "top := variable float widened") \
  X(432, load_var_double, "top := variable double") \
  X(433, store_var_char, "variable byte := top low byte") \
  X(434, store_var_short, "variable 16 bits := top low 16 bits") \
  X(435, store_var_int, "variable word := top") \
  X(436, store_var_uint, "variable word := top") \
  X(437, store_var_long, "variable word := top") \
  X(438, store_var_ulong, "variable word := top") \
  X(439, store_var_longlong, "variable word := top") \
  X(440, store_var_unsafe_pointer, "variable word := top address") \
  X(441, store_var_pointer, "variable three words := top") \
  X(442, store_var_float, "variable float := top double narrowed") \
  X(443, store_var_double, "variable double := top double") \
  X(444, push_arg, "local cell [local top++] := top (narrowed to float when ext is 12)") \
  X(445, inc_double, "top += operand") \
  X(446, dec_double, "top -= operand") \
  X(447, const_double, "top := operand") \
  X(448, load_at_double, "top := value at top address (checked)") \
  X(449, store_at_double, "value at below address := top; below := top; pop") \
  X(450, neg_double, "top := -top") \
  X(451, add_double, "below := below + top; pop") \
  X(452, sub_double, "below := below - top; pop") \
  X(453, div_double, "below := below / top; pop (zero divisor reported)") \
  X(454, mul_double, "below := below * top; pop") \
  X(455, lt_double, "below := below < top; pop") \
  X(456, le_double, "below := below <= top; pop") \
  X(457, eq_double, "below := below == top; pop") \
  X(458, ne_double, "below := below != top; pop") \
  X(459, gt_double, "below := below > top; pop") \
  X(460, ge_double, "below := below >= top; pop") \
  X(461, lor_double, "below := below || top; pop") \
  X(462, bool_double, "top := top != 0") \
  X(463, not_double, "top := top == 0") \
  X(464, round_to_float, "top double := top double rounded to float (beyond float's range: an infinity)") \
  X(465, double_to_int, "top integer := top double truncated") \
  X(466, double_to_long, "top integer := top double truncated") \
  X(467, double_to_longlong, "top integer := top double truncated") \
  X(468, double_to_float, "top first word := top double as float") \
  X(469, inc_int, "top += operand") \
  X(470, dec_int, "top -= operand") \
  X(471, const_int, "top := operand") \
  X(472, load_at_int, "top := value at top address (checked)") \
  X(473, store_at_int, "value at below address := top; below := top; pop") \
  X(474, neg_int, "top := -top") \
  X(475, add_int, "below := below + top; pop") \
  X(476, sub_int, "below := below - top; pop") \
  X(477, div_int, "below := below / top; pop (zero divisor reported)") \
  X(478, mul_int, "below := below * top; pop") \
  X(479, lt_int, "below := below < top; pop") \
  X(480, le_int, "below := below <= top; pop") \
  X(481, eq_int, "below := below == top; pop") \
  X(482, ne_int, "below := below != top; pop") \
  X(483, gt_int, "below := below > top; pop") \
  X(484, ge_int, "below := below >= top; pop") \
  X(485, lor_int, "below := below || top; pop") \
  X(486, bool_int, "top := top != 0") \
  X(487, not_int, "top := top == 0") \
  X(488, and_int, "below := below & top; pop") \
  X(489, or_int, "below := below | top; pop") \
  X(490, xor_int, "below := below ^ top; pop") \
  X(491, mod_int, "below := below % top; pop (zero divisor reported)") \
  X(492, shl_int, "below := below << top; pop (0 from 32 on)") \
  X(493, shr_int, "below := below >> top; pop") \
  X(494, compl_int, "top := ~top") \
  X(495, int_to_uchar, "top := low 8 bits, zero-extended") \
  X(496, int_to_ushort, "top := low 16 bits, zero-extended") \
  X(497, nop_497, "nothing: conversion between types of one representation") \
  X(498, int_to_double, "top double := top integer") \
  X(499, nop_499, "nothing: conversion between types of one representation") \
  X(500, nop_500, "nothing: conversion between types of one representation") \
  X(501, inc_uint, "top += operand") \
  X(502, dec_uint, "top -= operand") \
  X(503, const_uint, "top := operand") \
  X(504, load_at_uint, "top := value at top address (checked)") \
  X(505, store_at_uint, "value at below address := top; below := top; pop") \
  X(506, neg_uint, "top := -top") \
  X(507, add_uint, "below := below + top; pop") \
  X(508, sub_uint, "below := below - top; pop") \
  X(509, div_uint, "below := below / top; pop (zero divisor reported)") \
  X(510, mul_uint, "below := below * top; pop") \
  X(511, lt_uint, "below := below < top; pop") \
  X(512, le_uint, "below := below <= top; pop") \
  X(513, eq_uint, "below := below == top; pop") \
  X(514, ne_uint, "below := below != top; pop") \
  X(515, gt_uint, "below := below > top; pop") \
  X(516, ge_uint, "below := below >= top; pop") \
  X(517, lor_uint, "below := below || top; pop") \
  X(518, not_uint, "top := top == 0") \
  X(519, and_uint, "below := below & top; pop") \
  X(520, or_uint, "below := below | top; pop") \
  X(521, xor_uint, "below := below ^ top; pop") \
  X(522, mod_uint, "below := below % top; pop (zero divisor reported)") \
  X(523, shl_uint, "below := below << top; pop (0 from 32 on)") \
  X(524, shr_uint, "below := below >> top; pop") \
  X(525, compl_uint, "top := ~top") \
  X(526, unused_526, "not an instruction (reported when run)") \
  X(527, nop_527, "nothing: conversion between types of one representation") \
  X(528, uint_to_double, "top double := top integer") \
  X(529, nop_529, "nothing: conversion between types of one representation") \
  X(530, nop_530, "nothing: conversion between types of one representation") \
  X(531, inc_long, "top += operand") \
  X(532, dec_long, "top -= operand") \
  X(533, const_long, "top := operand") \
  X(534, load_at_long, "top := value at top address (checked)") \
  X(535, store_at_long, "value at below address := top; below := top; pop") \
  X(536, neg_long, "top := -top") \
  X(537, add_long, "below := below + top; pop") \
  X(538, sub_long, "below := below - top; pop") \
  X(539, div_long, "below := below / top; pop (zero divisor reported)") \
  X(540, mul_long, "below := below * top; pop") \
  X(541, lt_long, "below := below < top; pop") \
  X(542, le_long, "below := below <= top; pop") \
  X(543, eq_long, "below := below == top; pop") \
  X(544, ne_long, "below := below != top; pop") \
  X(545, gt_long, "below := below > top; pop") \
  X(546, ge_long, "below := below >= top; pop") \
  X(547, lor_long, "below := below || top; pop") \
  X(548, bool_long, "top := top != 0") \
  X(549, not_long, "top := top == 0") \
  X(550, and_long, "below := below & top; pop") \
  X(551, or_long, "below := below | top; pop") \
  X(552, xor_long, "below := below ^ top; pop") \
  X(553, mod_long, "below := below % top; pop (zero divisor reported)") \
  X(554, shl_long, "below := below << top; pop (0 from 32 on)") \
  X(555, shr_long, "below := below >> top; pop") \
  X(556, compl_long, "top := ~top") \
  X(557, unused_557, "not an instruction (reported when run)") \
  X(558, nop_558, "nothing: conversion between types of one representation") \
  X(559, nop_559, "nothing: conversion between types of one representation") \
  X(560, long_to_double, "top double := top integer") \
  X(561, nop_561, "nothing: conversion between types of one representation") \
  X(562, inc_ulong, "top += operand") \
  X(563, dec_ulong, "top -= operand") \
  X(564, const_ulong, "top := operand") \
  X(565, load_at_ulong, "top := value at top address (checked)") \
  X(566, store_at_ulong, "value at below address := top; below := top; pop") \
  X(567, neg_ulong, "top := -top") \
  X(568, add_ulong, "below := below + top; pop") \
  X(569, sub_ulong, "below := below - top; pop") \
  X(570, div_ulong, "below := below / top; pop (zero divisor reported)") \
  X(571, mul_ulong, "below := below * top; pop") \
  X(572, lt_ulong, "below := below < top; pop") \
  X(573, le_ulong, "below := below <= top; pop") \
  X(574, eq_ulong, "below := below == top; pop") \
  X(575, ne_ulong, "below := below != top; pop") \
  X(576, gt_ulong, "below := below > top; pop") \
  X(577, ge_ulong, "below := below >= top; pop") \
  X(578, lor_ulong, "below := below || top; pop") \
  X(579, not_ulong, "top := top == 0") \
  X(580, and_ulong, "below := below & top; pop") \
  X(581, or_ulong, "below := below | top; pop") \
  X(582, xor_ulong, "below := below ^ top; pop") \
  X(583, mod_ulong, "below := below % top; pop (zero divisor reported)") \
  X(584, shl_ulong, "below := below << top; pop (0 from 32 on)") \
  X(585, shr_ulong, "below := below >> top; pop") \
  X(586, compl_ulong, "top := ~top") \
  X(587, unused_587, "not an instruction (reported when run)") \
  X(588, nop_588, "nothing: conversion between types of one representation") \
  X(589, nop_589, "nothing: conversion between types of one representation") \
  X(590, ulong_to_double, "top double := top integer") \
  X(591, nop_591, "nothing: conversion between types of one representation") \
  X(592, inc_longlong, "top += operand") \
  X(593, dec_longlong, "top -= operand") \
  X(594, const_longlong, "top := operand") \
  X(595, load_at_longlong, "top := value at top address (checked)") \
  X(596, store_at_longlong, "value at below address := top; below := top; pop") \
  X(597, neg_longlong, "top := -top") \
  X(598, add_longlong, "below := below + top; pop") \
  X(599, sub_longlong, "below := below - top; pop") \
  X(600, div_longlong, "below := below / top; pop (zero divisor reported)") \
  X(601, mul_longlong, "below := below * top; pop") \
  X(602, lt_longlong, "below := below < top; pop") \
  X(603, le_longlong, "below := below <= top; pop") \
  X(604, eq_longlong, "below := below == top; pop") \
  X(605, ne_longlong, "below := below != top; pop") \
  X(606, gt_longlong, "below := below > top; pop") \
  X(607, ge_longlong, "below := below >= top; pop") \
  X(608, lor_longlong, "below := below || top; pop") \
  X(609, bool_longlong, "top := top != 0") \
  X(610, not_longlong, "top := top == 0") \
  X(611, and_longlong, "below := below & top; pop") \
  X(612, or_longlong, "below := below | top; pop") \
  X(613, xor_longlong, "below := below ^ top; pop") \
  X(614, mod_longlong, "below := below % top; pop (zero divisor reported)") \
  X(615, shl_longlong, "below := below << top; pop (0 from 32 on)") \
  X(616, shr_longlong, "below := below >> top; pop") \
  X(617, compl_longlong, "top := ~top") \
  X(618, unused_618, "not an instruction (reported when run)") \
  X(619, nop_619, "nothing: conversion between types of one representation") \
  X(620, nop_620, "nothing: conversion between types of one representation") \
  X(621, nop_621, "nothing: conversion between types of one representation") \
  X(622, longlong_to_double, "top double := top integer") \
  X(623, load_at_pointer, "top := value at top address (checked)") \
  X(624, store_at_pointer, "value at below address := top; below := top; pop") \
  X(625, inc_pointer, "top += operand") \
  X(626, dec_pointer, "top -= operand") \
  X(627, const_pointer, "top := operand") \
  X(628, add_pointer, "below address += top; pop") \
  X(629, add_pointer2, "below address += top; pop") \
  X(630, sub_pointer, "below address -= top; pop") \
  X(631, sub_pointer2, "below address -= top; pop") \
  X(632, unused_632, "not an instruction (reported when run)") \
  X(633, lt_pointer, "below := below < top; pop") \
  X(634, le_pointer, "below := below <= top; pop") \
  X(635, eq_pointer, "below := below == top; pop") \
  X(636, ne_pointer, "below := below != top; pop") \
  X(637, gt_pointer, "below := below > top; pop") \
  X(638, ge_pointer, "below := below >= top; pop") \
  X(639, lor_pointer, "below := below || top; pop") \
  X(640, bool_pointer, "top := top != 0") \
  X(641, not_pointer, "top := top == 0") \
  X(642, nop_642, "nothing: conversion between types of one representation") \
  X(643, nop_643, "nothing: conversion between types of one representation") \
  X(644, load_at_uchar, "top := byte at top address, zero-extended") \
  X(645, load_at_char, "top := byte at top address, sign-extended") \
  X(646, store_at_char, "byte at below address := top; below := top; pop") \
  X(647, rsub_256, "top := 256 - top") \
  X(648, unused_648, "not an instruction (reported when run)") \
  X(649, unused_649, "not an instruction (reported when run)") \
  X(650, unused_650, "not an instruction (reported when run)") \
  X(651, load_at_ushort, "top := 16 bits at top address, zero-extended") \
  X(652, load_at_short, "top := 16 bits at top address, sign-extended") \
  X(653, store_at_short, "16 bits at below address := top; below := top; pop") \
  X(654, load_at_float, "top := float at top address, widened") \
  X(655, store_at_float, "float at below address := top narrowed; below := top; pop") \
  X(656, set_arg_type, "aux of the last pushed argument := operand type handle") \
  X(657, const_pointer2, "top := operand pointer") \
  X(658, alloc_aggregate_area, "variable [ext, operand] := zeroed area of top bytes") \
  X(659, free_aggregate_area, "free the area of variable [ext, operand]") \
  X(660, unused_660, "not an instruction (reported when run)") \
  X(661, copy_const_block, "copy ext bytes from operand address to top address") \
  X(662, copy_struct, "pop; copy operand bytes from old top address to new top address") \
  X(663, release_locals, "local top -= operand (not below 0)") \
  X(664, reserve_locals, "grow the local area to hold operand more cells; local top += operand when ext is 0") \
  X(665, unused_665, "not an instruction (reported when run)") \
  X(666, call_builtin, "call the host function in below with top argument cells") \
  X(667, call, "call the function in below with top argument cells") \
  X(668, unused_668, "not an instruction (reported when run)") \
  X(669, return, "return to the caller, or end the outermost run") \
  X(670, nop_670, "nothing") \
  X(671, aggregate_pointer, "top := pointer to the aggregate of operand.sp bytes at offset ext of the area of local [operand]") \
  X(672, load_at_unsafe_pointer, "top := unsafe pointer from the word at top address") \
  X(673, store_at_unsafe_pointer, "word at below address := top address; below := top; pop") \
  X(674, load_var_unsafe_pointer_bump, "load_var_unsafe_pointer; bump by aux") \
  X(675, bump_const_long, "bump by aux; const_long operand") \
  X(676, load_var_unsafe_pointer_load_at_long, "load_var_unsafe_pointer; load_at_long") \
  X(677, le_long_jump_false, "le_long; jump_false_int by operand (from the next instruction)") \
  X(678, bump_const_int, "bump by aux; const_int operand") \
  X(679, load_at_double_push_arg, "load_at_double; push_arg with ext") \
  X(680, load_var_int_bump, "load_var_int; bump by aux") \
  X(681, unused_681, "not an instruction (reported when run)") \
  X(682, add_int_imm, "top := top add_int constant operand; skips 2") \
  X(683, add_uint_imm, "top := top add_uint constant operand; skips 2") \
  X(684, add_long_imm, "top := top add_long constant operand; skips 2") \
  X(685, add_ulong_imm, "top := top add_ulong constant operand; skips 2") \
  X(686, add_longlong_imm, "top := top add_longlong constant operand; skips 2") \
  X(687, add_double_imm, "top := top add_double constant operand; skips 2") \
  X(688, sub_int_imm, "top := top sub_int constant operand; skips 2") \
  X(689, sub_uint_imm, "top := top sub_uint constant operand; skips 2") \
  X(690, sub_long_imm, "top := top sub_long constant operand; skips 2") \
  X(691, sub_ulong_imm, "top := top sub_ulong constant operand; skips 2") \
  X(692, sub_longlong_imm, "top := top sub_longlong constant operand; skips 2") \
  X(693, sub_double_imm, "top := top sub_double constant operand; skips 2") \
  X(694, div_int_imm, "top := top div_int constant operand; skips 2") \
  X(695, div_uint_imm, "top := top div_uint constant operand; skips 2") \
  X(696, div_long_imm, "top := top div_long constant operand; skips 2") \
  X(697, div_ulong_imm, "top := top div_ulong constant operand; skips 2") \
  X(698, div_longlong_imm, "top := top div_longlong constant operand; skips 2") \
  X(699, div_double_imm, "top := top div_double constant operand; skips 2") \
  X(700, mul_int_imm, "top := top mul_int constant operand; skips 2") \
  X(701, mul_uint_imm, "top := top mul_uint constant operand; skips 2") \
  X(702, mul_long_imm, "top := top mul_long constant operand; skips 2") \
  X(703, mul_ulong_imm, "top := top mul_ulong constant operand; skips 2") \
  X(704, mul_longlong_imm, "top := top mul_longlong constant operand; skips 2") \
  X(705, mul_double_imm, "top := top mul_double constant operand; skips 2") \
  X(706, mod_int_imm, "top := top mod_int constant operand; skips 2") \
  X(707, mod_uint_imm, "top := top mod_uint constant operand; skips 2") \
  X(708, mod_long_imm, "top := top mod_long constant operand; skips 2") \
  X(709, mod_ulong_imm, "top := top mod_ulong constant operand; skips 2") \
  X(710, mod_longlong_imm, "top := top mod_longlong constant operand; skips 2") \
  X(711, shl_int_imm, "top := top shl_int constant operand; skips 2") \
  X(712, shl_uint_imm, "top := top shl_uint constant operand; skips 2") \
  X(713, shl_long_imm, "top := top shl_long constant operand; skips 2") \
  X(714, shl_ulong_imm, "top := top shl_ulong constant operand; skips 2") \
  X(715, shl_longlong_imm, "top := top shl_longlong constant operand; skips 2") \
  X(716, shr_int_imm, "top := top shr_int constant operand; skips 2") \
  X(717, shr_uint_imm, "top := top shr_uint constant operand; skips 2") \
  X(718, shr_long_imm, "top := top shr_long constant operand; skips 2") \
  X(719, shr_ulong_imm, "top := top shr_ulong constant operand; skips 2") \
  X(720, shr_longlong_imm, "top := top shr_longlong constant operand; skips 2") \
  X(721, lt_int_imm, "top := top lt_int constant operand; skips 2") \
  X(722, lt_uint_imm, "top := top lt_uint constant operand; skips 2") \
  X(723, lt_long_imm, "top := top lt_long constant operand; skips 2") \
  X(724, lt_ulong_imm, "top := top lt_ulong constant operand; skips 2") \
  X(725, lt_longlong_imm, "top := top lt_longlong constant operand; skips 2") \
  X(726, lt_double_imm, "top := top lt_double constant operand; skips 2") \
  X(727, lt_pointer_imm, "top := top lt_pointer constant operand; skips 2") \
  X(728, le_int_imm, "top := top le_int constant operand; skips 2") \
  X(729, le_uint_imm, "top := top le_uint constant operand; skips 2") \
  X(730, le_long_imm, "top := top le_long constant operand; skips 2") \
  X(731, le_ulong_imm, "top := top le_ulong constant operand; skips 2") \
  X(732, le_longlong_imm, "top := top le_longlong constant operand; skips 2") \
  X(733, le_double_imm, "top := top le_double constant operand; skips 2") \
  X(734, le_pointer_imm, "top := top le_pointer constant operand; skips 2") \
  X(735, eq_int_imm, "top := top eq_int constant operand; skips 2") \
  X(736, eq_uint_imm, "top := top eq_uint constant operand; skips 2") \
  X(737, eq_long_imm, "top := top eq_long constant operand; skips 2") \
  X(738, eq_ulong_imm, "top := top eq_ulong constant operand; skips 2") \
  X(739, eq_longlong_imm, "top := top eq_longlong constant operand; skips 2") \
  X(740, eq_double_imm, "top := top eq_double constant operand; skips 2") \
  X(741, eq_pointer_imm, "top := top eq_pointer constant operand; skips 2") \
  X(742, ne_int_imm, "top := top ne_int constant operand; skips 2") \
  X(743, ne_uint_imm, "top := top ne_uint constant operand; skips 2") \
  X(744, ne_long_imm, "top := top ne_long constant operand; skips 2") \
  X(745, ne_ulong_imm, "top := top ne_ulong constant operand; skips 2") \
  X(746, ne_longlong_imm, "top := top ne_longlong constant operand; skips 2") \
  X(747, ne_double_imm, "top := top ne_double constant operand; skips 2") \
  X(748, ne_pointer_imm, "top := top ne_pointer constant operand; skips 2") \
  X(749, gt_int_imm, "top := top gt_int constant operand; skips 2") \
  X(750, gt_uint_imm, "top := top gt_uint constant operand; skips 2") \
  X(751, gt_long_imm, "top := top gt_long constant operand; skips 2") \
  X(752, gt_ulong_imm, "top := top gt_ulong constant operand; skips 2") \
  X(753, gt_longlong_imm, "top := top gt_longlong constant operand; skips 2") \
  X(754, gt_double_imm, "top := top gt_double constant operand; skips 2") \
  X(755, gt_pointer_imm, "top := top gt_pointer constant operand; skips 2") \
  X(756, ge_int_imm, "top := top ge_int constant operand; skips 2") \
  X(757, ge_uint_imm, "top := top ge_uint constant operand; skips 2") \
  X(758, ge_long_imm, "top := top ge_long constant operand; skips 2") \
  X(759, ge_ulong_imm, "top := top ge_ulong constant operand; skips 2") \
  X(760, ge_longlong_imm, "top := top ge_longlong constant operand; skips 2") \
  X(761, ge_double_imm, "top := top ge_double constant operand; skips 2") \
  X(762, ge_pointer_imm, "top := top ge_pointer constant operand; skips 2") \
  X(763, lor_int_imm, "top := top lor_int constant operand; skips 2") \
  X(764, lor_uint_imm, "top := top lor_uint constant operand; skips 2") \
  X(765, lor_long_imm, "top := top lor_long constant operand; skips 2") \
  X(766, lor_ulong_imm, "top := top lor_ulong constant operand; skips 2") \
  X(767, lor_longlong_imm, "top := top lor_longlong constant operand; skips 2") \
  X(768, lor_double_imm, "top := top lor_double constant operand; skips 2") \
  X(769, lor_pointer_imm, "top := top lor_pointer constant operand; skips 2") \
  X(770, or_int_imm, "top := top or_int constant operand; skips 2") \
  X(771, or_uint_imm, "top := top or_uint constant operand; skips 2") \
  X(772, or_long_imm, "top := top or_long constant operand; skips 2") \
  X(773, or_ulong_imm, "top := top or_ulong constant operand; skips 2") \
  X(774, or_longlong_imm, "top := top or_longlong constant operand; skips 2") \
  X(775, xor_int_imm, "top := top xor_int constant operand; skips 2") \
  X(776, xor_uint_imm, "top := top xor_uint constant operand; skips 2") \
  X(777, xor_long_imm, "top := top xor_long constant operand; skips 2") \
  X(778, xor_ulong_imm, "top := top xor_ulong constant operand; skips 2") \
  X(779, xor_longlong_imm, "top := top xor_longlong constant operand; skips 2") \
  X(780, and_int_imm, "top := top and_int constant operand; skips 2") \
  X(781, and_uint_imm, "top := top and_uint constant operand; skips 2") \
  X(782, and_long_imm, "top := top and_long constant operand; skips 2") \
  X(783, and_ulong_imm, "top := top and_ulong constant operand; skips 2") \
  X(784, and_longlong_imm, "top := top and_longlong constant operand; skips 2") \
  X(785, store_at_float_imm, "top := top store_at_float constant operand; skips 2") \
  X(786, store_at_short_imm, "top := top store_at_short constant operand; skips 2") \
  X(787, store_at_char_imm, "top := top store_at_char constant operand; skips 2") \
  X(788, store_at_int_imm, "top := top store_at_int constant operand; skips 2") \
  X(789, store_at_uint_imm, "top := top store_at_uint constant operand; skips 2") \
  X(790, store_at_long_imm, "top := top store_at_long constant operand; skips 2") \
  X(791, store_at_ulong_imm, "top := top store_at_ulong constant operand; skips 2") \
  X(792, store_at_longlong_imm, "top := top store_at_longlong constant operand; skips 2") \
  X(793, store_at_double_imm, "top := top store_at_double constant operand; skips 2") \
  X(794, store_at_pointer_imm, "top := top store_at_pointer constant operand; skips 2") \
  X(795, store_at_unsafe_pointer_imm, "top := top store_at_unsafe_pointer constant operand; skips 2") \
  X(796, add_pointer_imm, "top := top add_pointer constant operand; skips 2") \
  X(797, add_pointer2_imm, "top := top add_pointer2 constant operand; skips 2") \
  X(798, sub_pointer_imm, "top := top sub_pointer constant operand; skips 2") \
  X(799, sub_pointer2_imm, "top := top sub_pointer2 constant operand; skips 2") \
  X(800, add_int_imm_pop, "below := below add_int constant operand; pop; skips 1") \
  X(801, add_uint_imm_pop, "below := below add_uint constant operand; pop; skips 1") \
  X(802, add_long_imm_pop, "below := below add_long constant operand; pop; skips 1") \
  X(803, add_ulong_imm_pop, "below := below add_ulong constant operand; pop; skips 1") \
  X(804, add_longlong_imm_pop, "below := below add_longlong constant operand; pop; skips 1") \
  X(805, add_double_imm_pop, "below := below add_double constant operand; pop; skips 1") \
  X(806, sub_int_imm_pop, "below := below sub_int constant operand; pop; skips 1") \
  X(807, sub_uint_imm_pop, "below := below sub_uint constant operand; pop; skips 1") \
  X(808, sub_long_imm_pop, "below := below sub_long constant operand; pop; skips 1") \
  X(809, sub_ulong_imm_pop, "below := below sub_ulong constant operand; pop; skips 1") \
  X(810, sub_longlong_imm_pop, "below := below sub_longlong constant operand; pop; skips 1") \
  X(811, sub_double_imm_pop, "below := below sub_double constant operand; pop; skips 1") \
  X(812, div_int_imm_pop, "below := below div_int constant operand; pop; skips 1") \
  X(813, div_uint_imm_pop, "below := below div_uint constant operand; pop; skips 1") \
  X(814, div_long_imm_pop, "below := below div_long constant operand; pop; skips 1") \
  X(815, div_ulong_imm_pop, "below := below div_ulong constant operand; pop; skips 1") \
  X(816, div_longlong_imm_pop, "below := below div_longlong constant operand; pop; skips 1") \
  X(817, div_double_imm_pop, "below := below div_double constant operand; pop; skips 1") \
  X(818, mul_int_imm_pop, "below := below mul_int constant operand; pop; skips 1") \
  X(819, mul_uint_imm_pop, "below := below mul_uint constant operand; pop; skips 1") \
  X(820, mul_long_imm_pop, "below := below mul_long constant operand; pop; skips 1") \
  X(821, mul_ulong_imm_pop, "below := below mul_ulong constant operand; pop; skips 1") \
  X(822, mul_longlong_imm_pop, "below := below mul_longlong constant operand; pop; skips 1") \
  X(823, mul_double_imm_pop, "below := below mul_double constant operand; pop; skips 1") \
  X(824, mod_int_imm_pop, "below := below mod_int constant operand; pop; skips 1") \
  X(825, mod_uint_imm_pop, "below := below mod_uint constant operand; pop; skips 1") \
  X(826, mod_long_imm_pop, "below := below mod_long constant operand; pop; skips 1") \
  X(827, mod_ulong_imm_pop, "below := below mod_ulong constant operand; pop; skips 1") \
  X(828, mod_longlong_imm_pop, "below := below mod_longlong constant operand; pop; skips 1") \
  X(829, shl_int_imm_pop, "below := below shl_int constant operand; pop; skips 1") \
  X(830, shl_uint_imm_pop, "below := below shl_uint constant operand; pop; skips 1") \
  X(831, shl_long_imm_pop, "below := below shl_long constant operand; pop; skips 1") \
  X(832, shl_ulong_imm_pop, "below := below shl_ulong constant operand; pop; skips 1") \
  X(833, shl_longlong_imm_pop, "below := below shl_longlong constant operand; pop; skips 1") \
  X(834, shr_int_imm_pop, "below := below shr_int constant operand; pop; skips 1") \
  X(835, shr_uint_imm_pop, "below := below shr_uint constant operand; pop; skips 1") \
  X(836, shr_long_imm_pop, "below := below shr_long constant operand; pop; skips 1") \
  X(837, shr_ulong_imm_pop, "below := below shr_ulong constant operand; pop; skips 1") \
  X(838, shr_longlong_imm_pop, "below := below shr_longlong constant operand; pop; skips 1") \
  X(839, lt_int_imm_pop, "below := below lt_int constant operand; pop; skips 1") \
  X(840, lt_uint_imm_pop, "below := below lt_uint constant operand; pop; skips 1") \
  X(841, lt_long_imm_pop, "below := below lt_long constant operand; pop; skips 1") \
  X(842, lt_ulong_imm_pop, "below := below lt_ulong constant operand; pop; skips 1") \
  X(843, lt_longlong_imm_pop, "below := below lt_longlong constant operand; pop; skips 1") \
  X(844, lt_double_imm_pop, "below := below lt_double constant operand; pop; skips 1") \
  X(845, lt_pointer_imm_pop, "below := below lt_pointer constant operand; pop; skips 1") \
  X(846, le_int_imm_pop, "below := below le_int constant operand; pop; skips 1") \
  X(847, le_uint_imm_pop, "below := below le_uint constant operand; pop; skips 1") \
  X(848, le_long_imm_pop, "below := below le_long constant operand; pop; skips 1") \
  X(849, le_ulong_imm_pop, "below := below le_ulong constant operand; pop; skips 1") \
  X(850, le_longlong_imm_pop, "below := below le_longlong constant operand; pop; skips 1") \
  X(851, le_double_imm_pop, "below := below le_double constant operand; pop; skips 1") \
  X(852, le_pointer_imm_pop, "below := below le_pointer constant operand; pop; skips 1") \
  X(853, eq_int_imm_pop, "below := below eq_int constant operand; pop; skips 1") \
  X(854, eq_uint_imm_pop, "below := below eq_uint constant operand; pop; skips 1") \
  X(855, eq_long_imm_pop, "below := below eq_long constant operand; pop; skips 1") \
  X(856, eq_ulong_imm_pop, "below := below eq_ulong constant operand; pop; skips 1") \
  X(857, eq_longlong_imm_pop, "below := below eq_longlong constant operand; pop; skips 1") \
  X(858, eq_double_imm_pop, "below := below eq_double constant operand; pop; skips 1") \
  X(859, eq_pointer_imm_pop, "below := below eq_pointer constant operand; pop; skips 1") \
  X(860, ne_int_imm_pop, "below := below ne_int constant operand; pop; skips 1") \
  X(861, ne_uint_imm_pop, "below := below ne_uint constant operand; pop; skips 1") \
  X(862, ne_long_imm_pop, "below := below ne_long constant operand; pop; skips 1") \
  X(863, ne_ulong_imm_pop, "below := below ne_ulong constant operand; pop; skips 1") \
  X(864, ne_longlong_imm_pop, "below := below ne_longlong constant operand; pop; skips 1") \
  X(865, ne_double_imm_pop, "below := below ne_double constant operand; pop; skips 1") \
  X(866, ne_pointer_imm_pop, "below := below ne_pointer constant operand; pop; skips 1") \
  X(867, gt_int_imm_pop, "below := below gt_int constant operand; pop; skips 1") \
  X(868, gt_uint_imm_pop, "below := below gt_uint constant operand; pop; skips 1") \
  X(869, gt_long_imm_pop, "below := below gt_long constant operand; pop; skips 1") \
  X(870, gt_ulong_imm_pop, "below := below gt_ulong constant operand; pop; skips 1") \
  X(871, gt_longlong_imm_pop, "below := below gt_longlong constant operand; pop; skips 1") \
  X(872, gt_double_imm_pop, "below := below gt_double constant operand; pop; skips 1") \
  X(873, gt_pointer_imm_pop, "below := below gt_pointer constant operand; pop; skips 1") \
  X(874, ge_int_imm_pop, "below := below ge_int constant operand; pop; skips 1") \
  X(875, ge_uint_imm_pop, "below := below ge_uint constant operand; pop; skips 1") \
  X(876, ge_long_imm_pop, "below := below ge_long constant operand; pop; skips 1") \
  X(877, ge_ulong_imm_pop, "below := below ge_ulong constant operand; pop; skips 1") \
  X(878, ge_longlong_imm_pop, "below := below ge_longlong constant operand; pop; skips 1") \
  X(879, ge_double_imm_pop, "below := below ge_double constant operand; pop; skips 1") \
  X(880, ge_pointer_imm_pop, "below := below ge_pointer constant operand; pop; skips 1") \
  X(881, lor_int_imm_pop, "below := below lor_int constant operand; pop; skips 1") \
  X(882, lor_uint_imm_pop, "below := below lor_uint constant operand; pop; skips 1") \
  X(883, lor_long_imm_pop, "below := below lor_long constant operand; pop; skips 1") \
  X(884, lor_ulong_imm_pop, "below := below lor_ulong constant operand; pop; skips 1") \
  X(885, lor_longlong_imm_pop, "below := below lor_longlong constant operand; pop; skips 1") \
  X(886, lor_double_imm_pop, "below := below lor_double constant operand; pop; skips 1") \
  X(887, lor_pointer_imm_pop, "below := below lor_pointer constant operand; pop; skips 1") \
  X(888, or_int_imm_pop, "below := below or_int constant operand; pop; skips 1") \
  X(889, or_uint_imm_pop, "below := below or_uint constant operand; pop; skips 1") \
  X(890, or_long_imm_pop, "below := below or_long constant operand; pop; skips 1") \
  X(891, or_ulong_imm_pop, "below := below or_ulong constant operand; pop; skips 1") \
  X(892, or_longlong_imm_pop, "below := below or_longlong constant operand; pop; skips 1") \
  X(893, xor_int_imm_pop, "below := below xor_int constant operand; pop; skips 1") \
  X(894, xor_uint_imm_pop, "below := below xor_uint constant operand; pop; skips 1") \
  X(895, xor_long_imm_pop, "below := below xor_long constant operand; pop; skips 1") \
  X(896, xor_ulong_imm_pop, "below := below xor_ulong constant operand; pop; skips 1") \
  X(897, xor_longlong_imm_pop, "below := below xor_longlong constant operand; pop; skips 1") \
  X(898, and_int_imm_pop, "below := below and_int constant operand; pop; skips 1") \
  X(899, and_uint_imm_pop, "below := below and_uint constant operand; pop; skips 1") \
  X(900, and_long_imm_pop, "below := below and_long constant operand; pop; skips 1") \
  X(901, and_ulong_imm_pop, "below := below and_ulong constant operand; pop; skips 1") \
  X(902, and_longlong_imm_pop, "below := below and_longlong constant operand; pop; skips 1") \
  X(903, store_at_float_imm_pop, "below := below store_at_float constant operand; pop; skips 1") \
  X(904, store_at_short_imm_pop, "below := below store_at_short constant operand; pop; skips 1") \
  X(905, store_at_char_imm_pop, "below := below store_at_char constant operand; pop; skips 1") \
  X(906, store_at_int_imm_pop, "below := below store_at_int constant operand; pop; skips 1") \
  X(907, store_at_uint_imm_pop, "below := below store_at_uint constant operand; pop; skips 1") \
  X(908, store_at_long_imm_pop, "below := below store_at_long constant operand; pop; skips 1") \
  X(909, store_at_ulong_imm_pop, "below := below store_at_ulong constant operand; pop; skips 1") \
  X(910, store_at_longlong_imm_pop, "below := below store_at_longlong constant operand; pop; skips 1") \
  X(911, store_at_double_imm_pop, "below := below store_at_double constant operand; pop; skips 1") \
  X(912, store_at_pointer_imm_pop, "below := below store_at_pointer constant operand; pop; skips 1") \
  X(913, store_at_unsafe_pointer_imm_pop, "below := below store_at_unsafe_pointer constant operand; pop; skips 1") \
  X(914, add_pointer_imm_pop, "below := below add_pointer constant operand; pop; skips 1") \
  X(915, add_pointer2_imm_pop, "below := below add_pointer2 constant operand; pop; skips 1") \
  X(916, sub_pointer_imm_pop, "below := below sub_pointer constant operand; pop; skips 1") \
  X(917, sub_pointer2_imm_pop, "below := below sub_pointer2 constant operand; pop; skips 1") \
  X(918, post_inc_var_int, "variable word += aux; top := its old value; skips 4") \
  X(919, pre_inc_var_int, "variable word += aux; top := its new value; skips 2") \
  X(920, add_int_var, "top += variable word; skips 2") \
  X(921, sub_int_var, "top -= variable word; skips 2") \
  X(922, mul_int_var, "top *= variable word; skips 2") \
  X(923, and_int_var, "top &= variable word; skips 2") \
  X(924, add_double_var, "top += variable double; skips 2") \
  X(925, sub_double_var, "top -= variable double; skips 2") \
  X(926, mul_double_var, "top *= variable double; skips 2") \
  X(927, index_pointer_var, "top address += variable word * aux; skips 2") \
  X(928, lt_int_imm_jump, "top := top < operand; jump by aux when top == ext, else skip 3") \
  X(929, le_int_imm_jump, "top := top <= operand; jump by aux when top == ext, else skip 3") \
  X(930, gt_int_imm_jump, "top := top > operand; jump by aux when top == ext, else skip 3") \
  X(931, ge_int_imm_jump, "top := top >= operand; jump by aux when top == ext, else skip 3") \
  X(932, eq_int_imm_jump, "top := top == operand; jump by aux when top == ext, else skip 3") \
  X(933, ne_int_imm_jump, "top := top != operand; jump by aux when top == ext, else skip 3") \
  X(934, lt_double_imm_jump, "top := top < operand; jump by aux when top == ext, else skip 3") \
  X(935, le_double_imm_jump, "top := top <= operand; jump by aux when top == ext, else skip 3") \
  X(936, gt_double_imm_jump, "top := top > operand; jump by aux when top == ext, else skip 3") \
  X(937, ge_double_imm_jump, "top := top >= operand; jump by aux when top == ext, else skip 3") \
  X(938, eq_double_imm_jump, "top := top == operand; jump by aux when top == ext, else skip 3") \
  X(939, ne_double_imm_jump, "top := top != operand; jump by aux when top == ext, else skip 3") \
  X(940, lt_var_int_imm_jump, "top := variable < operand.sp; jump by operand.ep when top == aux, else skip 4") \
  X(941, le_var_int_imm_jump, "top := variable <= operand.sp; jump by operand.ep when top == aux, else skip 4") \
  X(942, gt_var_int_imm_jump, "top := variable > operand.sp; jump by operand.ep when top == aux, else skip 4") \
  X(943, ge_var_int_imm_jump, "top := variable >= operand.sp; jump by operand.ep when top == aux, else skip 4") \
  X(944, eq_var_int_imm_jump, "top := variable == operand.sp; jump by operand.ep when top == aux, else skip 4") \
  X(945, ne_var_int_imm_jump, "top := variable != operand.sp; jump by operand.ep when top == aux, else skip 4") \
  X(946, load_var_pointer_bump, "load_var_pointer; bump by aux") \
  X(947, load_var_double_bump, "load_var_double; bump by aux") \
  X(948, load_var_pointer_offset, "top := variable three words; top address += aux; skips 3") \
  X(949, load_var_int_add_imm, "top := variable word + aux; skips 3") \
  X(950, load_var_int_and_imm, "top := variable word & aux; skips 3") \
  X(951, load_var_int_mul_imm, "top := variable word * aux; skips 3") \
  X(952, tuck, "below, top, cell above := top, below, top; top index += 1") \

// The enum values come from the numbers in the list, not from their order, so op_add_int is 475
// wherever its entry stands. op_removed is 0, which lies below first_opcode, so opcode_name(0)
// answers "invalid" and opcode_is_unused(0) answers 0.
enum opcode_t {
  // Opcode 0 marks an instruction the optimiser absorbed into its predecessor.
  op_removed = 0,
// Pasting the op_ prefix turns X(475, add_int, ...) into op_add_int = 475. It turns X(669, return,
// ...) into op_return, which would otherwise be a keyword. The meaning argument is dropped here.
#define TVK_OPCODE_ENUM(number, name, meaning) op_##name = number,
  // The last expansion leaves a trailing comma, which an enumerator list accepts.
  TVK_OPCODES(TVK_OPCODE_ENUM)
#undef TVK_OPCODE_ENUM
};

// These are the bounds of the numbered range, plus the pairing between the _imm and _imm_pop
// blocks. window2_offset is 118 because the _imm block starts at 682 and the _imm_pop block starts
// at 800, with both in the same order. So 682 add_int_imm + 118 = 800 add_int_imm_pop, and 799
// sub_pointer2_imm + 118 = 917 sub_pointer2_imm_pop.
enum {
  // The lowest opcode. opcode_texts is indexed by opcode - first_opcode, so 400 halt is entry 0.
  first_opcode = 400,
  // Must equal the number of the last X entry, 952 tuck. in_range accepts this value, so tuck gets
  // its name and meaning.
  last_opcode = 952,
  // 952 - 400 + 1 = 553 slots, the size of opcode_texts. A list longer than this fails to compile
  // with too many initializers, and a shorter one leaves its last slots zeroed.
  opcode_count = last_opcode - first_opcode + 1,
  // Distance from a window-3 fused opcode to its window-2 twin.
  window2_offset = 118
};

// The opcode's name ("add_int"), or "invalid" outside 400-951.
const char* opcode_name(unsigned opcode);
// The opcode's one-line meaning, or "" outside 400-951.
const char* opcode_meaning(unsigned opcode);
// 1 for the fourteen numbers inside 400-951 that are no instruction.
int opcode_is_unused(unsigned opcode);

}  // namespace interp

#endif
