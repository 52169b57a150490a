/*
 * Holds the movement names the hero plays, one string per situation, so that code asks for a slot
 * and never spells out a name itself. The initializers describe the first role set; applyNewerSet
 * rewrites the run, swim, water, start and swim-revive slots that differ and leaves the riding,
 * death and glide slots as they are. Because some slots are then empty, a reader tests a name
 * before playing it.
 */
#pragma once
// Movement names of the hero's armature, 122 slots. A new record holds the first role set;
// applyNewerSet() writes the set of roles 2-4 over it. An empty name means no such movement.
// The water-entry names are prefixes the hero completes with a number.
#include <string>

#include "engine/base/Ref.h"

// Each record owns its strings by value, so changing the set on one record leaves other records
// untouched.
class playAnimationData : public engine::Ref {
public:
    static playAnimationData* create();
    virtual bool init();

    // Works one way only: the first set's names are overwritten, and going back takes a new
    // record.
    void applyNewerSet();
    // The second preparation on draws 0-50, else the first.
    std::string getRandPreparationStr() const;

    // Slow run.
    std::string m_basicRun = "manpao";
    std::string m_headArt = "zhujue_tou_lian";
    std::string m_run = "manpao";
    // Repeats m_run in the first set and is empty after applyNewerSet, so it can't be relied on as
    // a second name for the run.
    std::string m_spareRun = "manpao";
    std::string m_stumble = "manpao_beiban";
    std::string m_takeOff = "manpao_qitiao";
    std::string m_fall = "manpao_luoxia";
    std::string m_landing = "manpao_zhaodi";
    // Swimming.
    std::string m_slowSwim = "slow_swim";
    // applyNewerSet writes this same name into the slow and fast slots, so roles 2-4 swim with one
    // movement at each of the three speeds.
    std::string m_swim = "swim";
    std::string m_fastSwim = "fast_swim";
    std::string m_swimDeathFall = "swim_death_luoxia";
    std::string m_swimBump = "swim_zhuangji";
    // Water entry.
    std::string m_fallIntoWater = "luoshui_luoxia_";
    // Test the prefix for emptiness before adding the number: an emptied prefix plus 1 gives "1",
    // which no longer looks like a missing movement.
    std::string m_enterWater = "luoshui_rushui_";
    std::string m_enterWaterRebound = "luoshui_rushui_fantan_";
    // A complete name rather than a prefix, with no number to add. applyNewerSet leaves it in
    // place although it empties the three prefixes above.
    std::string m_waterEntryBuffer = "luoshui_huanchong_a";
    // Middle-speed run.
    std::string m_midRun = "pao";
    // The middle speed already uses the "pao" names that applyNewerSet gives to the slow and fast
    // runs, so this spare slot is the only one of the group it has to change.
    std::string m_midSpareRun = "pao";
    std::string m_midStumble = "pao_beiban";
    std::string m_midTakeOff = "pao_qitiao";
    std::string m_midFall = "pao_luoxia";
    std::string m_midLanding = "pao_zhaodi";
    // Fast run.
    std::string m_fastRun = "kuaipao";
    // After applyNewerSet the slow, middle and fast stumbles are all "pao_beiban"; the name alone
    // then no longer tells the speed.
    std::string m_fastStumble = "kuaipao_beiban";
    std::string m_fastTakeOff = "kuaipao_qitiao";
    std::string m_fastFall = "kuaipao_luoxia";
    std::string m_fastLanding = "kuaipao_zhaodi";
    // Head bounce.
    std::string m_headBounce = "manpao_caitou";
    // The newer set has no bounce movements of its own: the bounce, its fall and its landing take
    // the names of the run's take-off, fall and landing.
    std::string m_headBounceFall = "manpao_caitou_luoxia";
    std::string m_headBounceLanding = "manpao_caitou_huanchong";
    // Leaving water.
    std::string m_leaveWaterFront = "lishui_qian_a";
    // All three names of this group are emptied by applyNewerSet, so roles 2-4 have no movement
    // for leaving water.
    std::string m_leaveWaterRush = "lishui_shangchong_a";
    std::string m_leaveWaterLanding = "lishui_luodi_a";
    // Start.
    std::string m_preparation1 = "paoqian";
    std::string m_preparation2 = "paoqian";
    std::string m_ready = "yubeipao";
    // The newer set uses this name for both preparations and for the ready slot as well, so those
    // three look the same as idling.
    std::string m_idle = "daiji";
    // Riding the pig.
    std::string m_ridPigRunA = "rid_pig_run_a";
    // From here to the end of the ball, yangtuo and pet groups the names are shared by both role
    // sets, so a renamed ride movement has to change in the art of each role that uses it.
    std::string m_ridPigRunB = "rid_pig_run_b";
    std::string m_ridPigFastRun = "rid_pig_fastrun";
    std::string m_ridPigJump = "rid_pig_jump";
    std::string m_ridPigFall = "rid_pig_fall";
    std::string m_ridPigBuffer = "rid_pig_buffer";
    std::string m_ridPigLoss = "rid_pig_loss";
    // Riding the qiuyu.
    std::string m_ridQiuyuRun = "rid_qiuyu_run";
    std::string m_ridQiuyuJump = "rid_qiuyu_jump";
    std::string m_ridQiuyuFall = "rid_qiuyu_fall";
    std::string m_ridQiuyuBuffer = "rid_qiuyu_buffer";
    std::string m_ridQiuyuLoss = "rid_qiuyu_loss";
    // Riding the flyer.
    std::string m_ridBianfuFly = "rid_bianfu_fiy";
    std::string m_ridBianfu = "rid_bianfu";
    std::string m_ridBianfuLoss = "rid_bianfu_loss";
    // Riding the ball.
    std::string m_ridLvqiuRun = "rid_lvqiu_run";
    std::string m_ridLvqiuTakeOff = "rid_lvqiu_qitiao";
    std::string m_ridLvqiuFall = "rid_lvqiu_luoxia";
    std::string m_ridLvqiuLanding = "rid_lvqiu_zhaodi";
    std::string m_ridLvqiuLoss = "rid_lvqiu_loss";
    // Riding the yangtuo.
    std::string m_ridYangtuoRun = "rid_yangtuo_run";
    std::string m_ridYangtuoTakeOff = "rid_yangtuo_qitiao";
    std::string m_ridYangtuoFall = "rid_yangtuo_luoxia";
    std::string m_ridYangtuoLanding = "rid_yangtuo_zhaodi";
    std::string m_ridYangtuoLoss = "rid_yangtuo_loss";
    // Riding pets: ride-run, ride, loss.
    std::string m_ridTigerRun = "rid_tiger_run";
    std::string m_ridTiger = "rid_tiger";
    std::string m_ridTigerLoss = "rid_tiger_loss";
    std::string m_ridTortoiseSwim = "rid_wugui_swim";
    std::string m_ridTortoise = "rid_wugui";
    std::string m_ridTortoiseLoss = "rid_wugui_loss";
    std::string m_ridLongRun = "rid_long_run";
    std::string m_ridLong = "rid_long";
    std::string m_ridLongLoss = "rid_long_loss";
    std::string m_ridApeFly = "rid_xingxing_fiy";
    std::string m_ridApe = "rid_xingxing";
    std::string m_ridApeLoss = "rid_xingxing_loss";
    std::string m_ridShuangtoulongFly = "rid_shuangtoulong_fly";
    std::string m_ridShuangtoulong = "rid_shuangtoulong";
    std::string m_ridShuangtoulongLoss = "rid_shuangtoulong_loss";
    // Riding pets with jumps: ride-run, ride, loss, take-off, fall, landing.
    std::string m_ridGuangyishiRun = "rid_guangyishi_run";
    std::string m_ridGuangyishi = "rid_guangyishi";
    std::string m_ridGuangyishiLoss = "rid_guangyishi_loss";
    std::string m_ridGuangyishiTakeOff = "rid_guangyishi_tiaoqi";
    std::string m_ridGuangyishiFall = "rid_guangyishi_luoxia";
    std::string m_ridGuangyishiLanding = "rid_guangyishi_zhaodi";
    // Starts without "rid_", unlike its neighbours, so a ride name can't be put together from the
    // animal's name and has to be read from its slot.
    std::string m_ridXunmenglongRun = "xunmenglong_run";
    std::string m_ridXunmenglong = "rid_xunmenglong";
    std::string m_ridXunmenglongLoss = "rid_xunmenglong_loss";
    std::string m_ridXunmenglongTakeOff = "rid_xunmenglong_tiaoqi";
    std::string m_ridXunmenglongFall = "rid_xunmenglong_luoxia";
    std::string m_ridXunmenglongLanding = "rid_xunmenglong_zhaodi";
    // Start running, death, glide.
    std::string m_startRun = "paoqi";
    std::string m_death = "death";
    std::string m_swimDeath = "swim_death";
    std::string m_glide = "pao_huaxiang";
    std::string m_glideFall = "pao_huaxiang_luoxia";
    // Riding the village chief.
    std::string m_ridChiefTakeOff = "rid_cunz_qitiao";
    std::string m_ridChiefGrab = "rid_cunz_zhua";
    std::string m_ridChiefFly = "rid_cunz_fly";
    std::string m_ridChiefLoss = "rid_cunz_loss";
    // Revive.
    std::string m_revive = "fuhuo";
    // This and the next name are emptied for roles 2-4, while m_revive keeps its value in both
    // sets.
    std::string m_swimReviveRise = "swim_fuhuo_shangyou";
    std::string m_swimRevive = "swim_fuhuo";
    // Catchable pets: ride-run, ride, loss, a spare slot, caught.
    std::string m_ridDujiaoshouRun = "rid_dujiaoshou_run";
    std::string m_ridDujiaoshou = "rid_dujiaoshou2";
    std::string m_ridDujiaoshouLoss = "rid_dujiaoshou_loss";
    // Has no initializer and so starts empty, which by this record's rule means there is no
    // movement to play.
    std::string m_ridDujiaoshouSpare;
    std::string m_ridDujiaoshouCaught = "rid_dujiaoshou_shoujing";
    std::string m_ridPiaochongRun = "rid_piaochong_run";
    std::string m_ridPiaochong = "rid_piaochong2";
    std::string m_ridPiaochongLoss = "rid_piaochong_loss";
    std::string m_ridPiaochongSpare;
    std::string m_ridPiaochongCaught = "piaochong_shoujing";
    std::string m_ridMaoniuRun = "rid_maoniu_run";
    std::string m_ridMaoniu = "rid_maoniu";
    std::string m_ridMaoniuLoss = "rid_maoniu_loss";
    std::string m_ridMaoniuSpare;
    std::string m_ridMaoniuCaught = "rid_maoniu_shoujing";
    // Of the three catchable pets only this one has take-off, fall and landing names.
    std::string m_ridMaoniuTakeOff = "rid_maoniu_qitiaotiao";
    std::string m_ridMaoniuFall = "rid_maoniu_luoxia";
    std::string m_ridMaoniuLanding = "rid_maoniu_zhaodi";
    // Carried by the village chief.
    std::string m_ridChiefAttack = "rid_cunz_gongji";
    std::string m_throw = "rengbiaoqiang";
};
